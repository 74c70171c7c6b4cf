// SPDX-License-Identifier: MIT
#include "view/view_program.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "failure/failure.h"
#include "platform/host_paths.h"
#include "qav_version.h"
#include "view/ansi_form.h"
#include "view/form_output.h"
#include "view/html_form.h"
#include "view/picture_size.h"
#include "view/png_form.h"
#include "view/shown_name.h"
#include "view/shown_text.h"
#include "view/terminal_form.h"
#include "view/view_failure.h"
#include "view/view_request.h"

namespace qav {
namespace {

constexpr std::size_t kReadBlockBytes = std::size_t{64} * 1024;

// Standard error is written whole lines at a time, unbuffered.
void WriteError(Host& host, std::string_view line) {
  host.WriteStandardError(line);
}

// A name shows each byte as its code page 437 character, so that no byte of
// it steers the terminal.
void ReportFileProblem(Host& host, std::string_view name,
                       std::string_view reason) {
  WriteError(host, std::string(kViewerName) + ": " + ShownName(name) + ": " +
                       std::string(reason) + "\n");
}

// Why `failure` happened: the host's own reason where it gave one.
std::string_view ReasonOf(const Failure& failure) {
  const std::string& reason = failure.context().reason;
  return reason.empty() ? FailureText(failure.number()) : reason;
}

constexpr std::string_view kStandardOutputName = "standard output";

// Writes `bytes` to standard output. Gives false, after saying why, when
// standard output refuses them: then nothing more can be shown.
bool Deliver(Host& host, std::string_view bytes) {
  try {
    host.StoreStandardOutput(bytes);
    return true;
  } catch (const Failure& failure) {
    ReportFileProblem(host, kStandardOutputName, ReasonOf(failure));
    return false;
  }
}

constexpr std::string_view kOutOfMemory = "out of memory";

// What a build without the drawing library says to --png.
constexpr std::string_view kNoPictures =
    "--png: this build draws no pictures; its forms are --terminal, --plain, "
    "--ansi and --html";

// Raised from the middle of a form once standard output has refused a piece
// of it (and the refusal has been said).
struct OutputRefused {};

// All bytes of file `name`. Raises the failure the host reports, and a
// viewer failure for a file larger than `kLargestFile`.
std::string ReadWholeFile(Host& host, std::string_view name) {
  if (name.empty()) RaiseFailure(FailureNumber::kBadFileName);
  const HostFile file = host.OpenForReading(name);
  std::string bytes;
  try {
    std::vector<char> block(kReadBlockBytes);
    while (const std::size_t got =
               host.ReadBlock(file, block.data(), block.size())) {
      if (got > kLargestFile - bytes.size()) {
        RaiseViewFailure("larger than " + std::to_string(kLargestFile >> 20) +
                         " MiB: not read");
      }
      bytes.append(block.data(), got);
    }
  } catch (...) {
    host.Release(file);
    throw;
  }
  host.Close(file);
  return bytes;
}

void WriteWholeFile(Host& host, std::string_view name, std::string_view bytes) {
  const HostFile file = host.OpenForWriting(name);
  try {
    host.CutToZeroLength(file);
    host.StoreBlock(file, bytes.data(), bytes.size());
  } catch (...) {
    host.Release(file);
    throw;
  }
  host.Close(file);
}

// Today as "CCYYMMDD".
std::string DateDigits(Host& host) {
  const CalendarDate today = host.Today();
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", today.year % 10000,
                today.month % 100, today.day % 100);
  return digits;
}

// Shows the files one at a time, in the order named.
class Viewer {
 public:
  Viewer(Host& host, const ViewRequest& request)
      : host_(host), request_(request) {}

  int Run() {
    if (request_.form == ViewForm::kHtml) {
      ShowPage();
    } else {
      for (const std::string_view name : request_.files) {
        if (output_refused_) break;
        ShowFile(name);
      }
    }
    return any_problem_ ? 1 : 0;
  }

 private:
  // The text of `name`, or nothing after reporting why it cannot be read.
  std::unique_ptr<ShownText> TryRead(std::string_view name) {
    try {
      return std::make_unique<ShownText>(
          ReadShownText(ReadWholeFile(host_, name)));
    } catch (const Failure& failure) {
      ReportFileProblem(host_, name, ReasonOf(failure));
    } catch (const ViewFailure& failure) {
      ReportFileProblem(host_, name, failure.what());
    } catch (const std::bad_alloc&) {
      ReportFileProblem(host_, name, kOutOfMemory);
    }
    any_problem_ = true;
    return nullptr;
  }

  void ShowFile(std::string_view name) {
    const std::unique_ptr<ShownText> text = TryRead(name);
    if (!text) return;
    try {
      ShowText(name, *text);
    } catch (const OutputRefused&) {
      Refused();
    } catch (const Failure& failure) {
      ReportFileProblem(host_, request_.png_name, ReasonOf(failure));
      any_problem_ = true;
    } catch (const ViewFailure& failure) {
      ReportFileProblem(host_, name, failure.what());
      any_problem_ = true;
    } catch (const std::bad_alloc&) {
      ReportFileProblem(host_, name, kOutOfMemory);
      any_problem_ = true;
    }
  }

  void ShowText(std::string_view name, const ShownText& text) {
    if (request_.form == ViewForm::kPng) {
      WriteWholeFile(host_, request_.png_name, PictureOf(name, text));
      return;
    }
    FormOutput output = ToStandardOutput();
    switch (request_.form) {
      case ViewForm::kPlain:
        WritePlainForm(text, output);
        break;
      case ViewForm::kTerminal:
        WriteTerminalForm(text, {request_.colours, request_.blink_bit}, output);
        break;
      case ViewForm::kAnsi: {
        const std::string date = DateDigits(host_);
        WriteAnsiForm(text, {TitleOf(name), date, request_.blink_bit}, output);
        break;
      }
      case ViewForm::kPng:
      case ViewForm::kHtml:
      case ViewForm::kByOutput:
        break;  // drawn above, or resolved before the files are shown
    }
  }

  // A form's bytes go to standard output a piece at a time; once it refuses
  // one, the form is given up.
  FormOutput ToStandardOutput() {
    return FormOutput([this](std::string_view piece) {
      if (!Deliver(host_, piece)) throw OutputRefused{};
    });
  }

  void Refused() {
    output_refused_ = true;
    any_problem_ = true;
  }

  // The record's title is the file's name without its folder: what follows
  // its last slash (on POSIX a backslash is a byte of the name; on Windows
  // it separates too, and so does a drive's colon).
  static std::string_view TitleOf(std::string_view name) {
    const std::size_t folder_end = name.find_last_of(kHostFolderEnds);
    if (folder_end != std::string_view::npos) {
      name.remove_prefix(folder_end + 1);
    }
    return name;
  }

  std::string AnsiFormOf(std::string_view name, const ShownText& text) {
    const std::string date = DateDigits(host_);
    return AnsiForm(text, {TitleOf(name), date, request_.blink_bit});
  }

  std::string PictureOf(std::string_view name, const ShownText& text) {
    if (text.Width() == 0) RaiseViewFailure("nothing to draw");
    const PngOptions options{request_.cell_width, request_.blink_bit,
                             request_.scale};
    // Before the art is made: a picture too large is refused at once.
    CheckPictureSize(text.Width(), text.LineCount(), options);
    return PngPicture(AnsiFormOf(name, text), text.Width(), text.LineCount(),
                      options);
  }

  // One page for all files that can be read, each file's section written
  // as soon as it is read, so that no more than one file is held at once.
  // The page's title names every file given; the page starts with the
  // first file that can be read, and none is written when none can be.
  void ShowPage() {
    FormOutput output = ToStandardOutput();
    bool started = false;
    try {
      for (const std::string_view name : request_.files) {
        const std::unique_ptr<ShownText> text = TryRead(name);
        if (!text) continue;
        if (!started) WriteHtmlHead(request_.files, output);
        started = true;
        WriteHtmlSection({name, text.get()}, request_.blink_bit, output);
      }
      if (started) WriteHtmlEnd(output);
    } catch (const OutputRefused&) {
      Refused();
    }
  }

  Host& host_;
  const ViewRequest& request_;
  bool any_problem_ = false;
  bool output_refused_ = false;  // nothing more can be shown
};

int ReportBadCommandLine(Host& host, const ViewFailure& failure) {
  WriteError(host, std::string(kViewerName) + ": " + ShownName(failure.what()) +
                       "\nTry '" + std::string(kViewerName) + " --help'.\n");
  return 2;
}

int ReportOutOfMemory(Host& host) {
  WriteError(
      host, std::string(kViewerName) + ": " + std::string(kOutOfMemory) + "\n");
  return 1;
}

// The viewer once its command line is read.
int View(Host& host, ViewRequest& request) {
  if (request.help) {
    return Deliver(host, ViewUsage(PngFormAvailable())) ? 0 : 1;
  }
  if (request.version) {
    return Deliver(host, std::string(kViewerName) + " " QAV_VERSION "\n") ? 0
                                                                          : 1;
  }
  if (request.form == ViewForm::kPng && !PngFormAvailable()) {
    return ReportBadCommandLine(host, ViewFailure(std::string(kNoPictures)));
  }
  if (request.form == ViewForm::kByOutput) {
    request.form = host.IsRedirected(StandardHandle::kOutput)
                       ? ViewForm::kPlain
                       : ViewForm::kTerminal;
  }
  // A console that shows only its 16 colours gets them.
  if (request.form == ViewForm::kTerminal &&
      host.PrepareColourTerminal() == TerminalColourRange::kSixteen) {
    request.colours = TerminalColours::kSixteen;
  }
  return Viewer(host, request).Run();
}

}  // namespace

int RunViewer(Host& host, std::span<const std::string_view> arguments) {
  try {
    ViewRequest request;
    try {
      request = ReadViewRequest(arguments);
    } catch (const ViewFailure& failure) {
      return ReportBadCommandLine(host, failure);
    }
    return View(host, request);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(host);
  }
}

}  // namespace qav
