#include "header/header_writer.h"

#include "header/file_names.h"

namespace qav {

void WriteHeader(LineFiles& files, Console& console, const HeaderConfig& config,
                 int directory, const HeaderLines& lines) {
  const std::string name = HeaderFileName(config, directory);
  files.OpenOutput(kOutputFileNumber, name);
  console.ConsoleWrite(kCreatingLine);
  console.ConsoleWriteLine(name);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    files.WriteLine(kOutputFileNumber, lines[i]);
  }
  files.WriteText(kOutputFileNumber, lines.back());
  files.CloseFile(kOutputFileNumber);
}

}  // namespace qav
