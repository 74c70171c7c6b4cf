// SPDX-License-Identifier: MIT
// make_listing: writes a listing file of an exact size for timing the scan.
//
// Usage: make_listing OUT SIZE [--max-entries N] [--entry-ratio R] [--seed S]
//
// The file holds entry lines (a file name padded to 12 bytes, two blanks,
// the size right-aligned in 7 bytes, two blanks, a date MM-DD-YY, two blanks,
// a description) and continuation lines that start with blanks, all ending
// in CR LF, and a final 1Ah byte. R is the share of entry lines among all
// lines (default 0.75). With --max-entries the entry lines are spread evenly
// over the file and continuation lines fill the space between them. The
// output depends only on the arguments: the random source has a fixed seed,
// which --seed changes so that several files of one size can differ.
// At the end it prints the numbers of lines and bytes written and the sum of
// the entry lines' sizes, so that a scan of the file can be checked.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 0x51A7'40C3'9E37'79B9;
constexpr std::size_t kBlockSize = std::size_t{8} << 20;  // bytes per write
constexpr std::size_t kMaxLineBytes = 128;  // room checked before each line
constexpr std::size_t kPoolSize = 4096;     // pre-built names, descriptions
constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kSizeWidth = 7;
constexpr std::size_t kDescriptionColumn = 33;  // blanks before a text
constexpr std::size_t kMaxDescriptionBytes = 44;
constexpr std::uint64_t kMaxFileSize = 9'999'999;  // fits the size column
constexpr double kDefaultEntryRatio = 0.75;
constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kUsage =
    "usage: make_listing OUT SIZE [--max-entries N] [--entry-ratio R] "
    "[--seed S]\n"
    "  SIZE: bytes, optionally with suffix K, M or G (powers of 1024)\n"
    "  R: share of entry lines, 0 to 1 (default 0.75)\n";

constexpr std::string_view kNameStems[] = {
    "DISK", "TREE", "FILE", "SORT", "VIEW", "EDIT", "COPY", "MENU", "CALC",
    "TEXT", "BACK", "SCAN", "FONT", "MAZE", "STAR", "CAVE", "WORD", "TILE",
    "DICE", "CARD", "MOON", "GOLF", "PLAN", "NOTE", "MAIL", "TERM", "KEYS",
    "TIME", "DATE", "LIST", "FIND", "PACK", "SHOW", "PLAY", "TUNE", "DRAW",
};
constexpr std::string_view kNameTails[] = {
    "", "X", "IT", "PRO", "KIT", "MAN", "ER", "2", "3", "95", "PAD", "BOX",
};
constexpr std::string_view kExtensions[] = {
    ".ZIP", ".ZIP", ".ZIP", ".ARC", ".TXT", ".EXE", ".DOC", ".LZH",
};
// Descriptions are a verb, an object and a detail; continuation lines add
// a note.
constexpr std::string_view kVerbs[] = {
    "Shows", "Sorts",  "Finds", "Prints", "Lists",  "Edits",  "Copies",
    "Packs", "Checks", "Draws", "Plays",  "Counts", "Cleans", "Splits",
};
constexpr std::string_view kObjects[] = {
    "files", "directories", "text files", "disk space", "the file tree",
    "fonts", "key macros",  "menus",      "card games", "word puzzles",
    "mazes", "dates",       "old files",  "long lines", "tunes",
};
constexpr std::string_view kDetails[] = {
    "on any drive.",  "in colour.",       "with a mouse.",    "quickly.",
    "for batch use.", "with help pages.", "from the prompt.", "by name.",
    "in a window.",   "on a network.",    "for 1-4 players.", "by date.",
};
constexpr std::string_view kNotes[] = {
    "Version 2.1, source included.", "Needs 512K and a colour screen.",
    "Manual in the archive.",        "Bug fixes since the last upload.",
    "Runs from a floppy disk.",      "Free for private use.",
    "Includes 40 new levels.",       "| Uploaded by the author.",
    "Supports mono and colour.",     "Saves up to 8 games.",
};

// A 64-bit generator of the xorshift-multiply family: fast and repeatable.
class Random final {
 public:
  // A zero state would stay zero, so it is replaced by kSeed.
  explicit Random(std::uint64_t seed) : state_(seed != 0 ? seed : kSeed) {}

  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545'F491'4F6C'DD1D;
  }

  // Returns a value from 0 to bound - 1. REQUIRES: bound > 0.
  std::size_t Below(std::size_t bound) {
    return static_cast<std::size_t>(Next() % bound);
  }

 private:
  std::uint64_t state_;
};

struct Options {
  std::string out_path;
  std::uint64_t size = 0;
  std::optional<std::uint64_t> max_entries;
  double entry_ratio = kDefaultEntryRatio;
  std::uint64_t seed = 0;  // added to kSeed
};

struct Totals {
  std::uint64_t lines = 0;
  std::uint64_t entry_lines = 0;
  std::uint64_t bytes = 0;
  std::uint64_t size_total = 0;
};

// Parses a whole unsigned number with an optional K, M or G suffix.
std::optional<std::uint64_t> ParseSize(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest == text.data()) return std::nullopt;
  int shift = 0;
  if (rest != end) {
    switch (*rest++) {
      case 'K':
        shift = 10;
        break;
      case 'M':
        shift = 20;
        break;
      case 'G':
        shift = 30;
        break;
      default:
        return std::nullopt;
    }
  }
  if (rest != end || value > (UINT64_MAX >> shift)) return std::nullopt;
  return value << shift;
}

std::optional<double> ParseRatio(const std::string& text) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != text.size() || !(value >= 0.0 && value <= 1.0)) {
    return std::nullopt;
  }
  return value;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--max-entries" && has_value) {
      options.max_entries = ParseSize(args[++i]);
      if (!options.max_entries) return std::nullopt;
    } else if (args[i] == "--entry-ratio" && has_value) {
      const std::optional<double> ratio = ParseRatio(args[++i]);
      if (!ratio) return std::nullopt;
      options.entry_ratio = *ratio;
    } else if (args[i] == "--seed" && has_value) {
      const std::optional<std::uint64_t> seed = ParseSize(args[++i]);
      if (!seed) return std::nullopt;
      options.seed = *seed;
    } else if (args[i].starts_with("--")) {
      return std::nullopt;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2 || positional[0].empty()) return std::nullopt;
  const std::optional<std::uint64_t> size = ParseSize(positional[1]);
  if (!size || *size == 0) return std::nullopt;
  options.out_path = positional[0];
  options.size = *size;
  return options;
}

template <typename T, std::size_t N>
std::string_view Pick(Random& random, const T (&table)[N]) {
  return table[random.Below(N)];
}

// A short file name of at most 8 + 4 bytes, padded with blanks to 12.
std::string MakeName(Random& random) {
  std::string name(Pick(random, kNameStems));
  name += Pick(random, kNameTails);
  name.resize(std::min<std::size_t>(name.size(), 8));
  name += Pick(random, kExtensions);
  name.resize(kNameWidth, ' ');
  return name;
}

// An entry line's description, at most kMaxDescriptionBytes long.
std::string MakeDescription(Random& random) {
  std::string text(Pick(random, kVerbs));
  text += ' ';
  text += Pick(random, kObjects);
  text += ' ';
  text += Pick(random, kDetails);
  text.resize(std::min(text.size(), kMaxDescriptionBytes));
  return text;
}

// Sizes spread over several orders of magnitude, as in a real file area.
std::uint64_t MakeFileSize(Random& random) {
  const int digits = 3 + static_cast<int>(random.Below(5));  // 3 to 7
  std::uint64_t limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  const std::uint64_t size = 1 + random.Next() % limit;
  return std::min(size, kMaxFileSize);
}

// Throws the failed step with the system's reason.
[[noreturn]] void ThrowSystemError(const char* step) {
  throw std::runtime_error(std::string(step) + ": " + std::strerror(errno));
}

// Builds and writes the file through one large buffer.
class ListingWriter final {
 public:
  ListingWriter(const Options& options, std::FILE* file)
      : options_(options),
        file_(file),
        buffer_(new char[kBlockSize]),
        random_(kSeed + options.seed) {
    for (std::size_t i = 0; i < kPoolSize; ++i) {
      names_.push_back(MakeName(random_));
      descriptions_.push_back(MakeDescription(random_));
    }
  }
  ListingWriter(const ListingWriter&) = delete;
  ListingWriter& operator=(const ListingWriter&) = delete;

  Totals Write() {
    const std::uint64_t body = options_.size - 1;  // the 1Ah byte ends it
    while (totals_.bytes < body) {
      if (used_ + kMaxLineBytes > kBlockSize) Flush();
      const std::uint64_t room = body - totals_.bytes;
      if (NextIsEntry()) {
        if (!TryEntryLine(room)) AppendFiller(room);
      } else if (!TryContinuationLine(room)) {
        AppendFiller(room);
      }
    }
    Append(std::string_view(&kEndOfFile, 1));
    Flush();
    return totals_;
  }

 private:
  // Entry lines come at the chosen share of all lines; with a cap they also
  // wait until their even share of the file's bytes has been written.
  bool NextIsEntry() {
    if (options_.entry_ratio <= 0.0) return false;
    credit_ += options_.entry_ratio;
    if (credit_ < 1.0) return false;
    if (!EntryDue()) {
      credit_ = 1.0;  // a held-back entry line is not made up for later
      return false;
    }
    credit_ -= 1.0;
    return true;
  }

  bool EntryDue() const {
    if (!options_.max_entries) return true;
    const std::uint64_t cap = *options_.max_entries;
    if (totals_.entry_lines >= cap) return false;
    const double spacing =
        static_cast<double>(options_.size) / static_cast<double>(cap);
    const double due = spacing * static_cast<double>(totals_.entry_lines);
    return static_cast<double>(totals_.bytes) >= due;
  }

  bool TryEntryLine(std::uint64_t room) {
    const std::string& name = names_[random_.Below(kPoolSize)];
    const std::string& text = descriptions_[random_.Below(kPoolSize)];
    const std::size_t length =
        kDescriptionColumn + text.size() + kLineEnd.size();
    if (length > room) return false;
    const std::uint64_t file_size = MakeFileSize(random_);
    Append(name);
    Append("  ");
    AppendRightAligned(file_size, kSizeWidth);
    Append("  ");
    AppendDate();
    Append("  ");
    Append(text);
    Append(kLineEnd);
    ++totals_.lines;
    ++totals_.entry_lines;
    totals_.size_total += file_size;
    return true;
  }

  bool TryContinuationLine(std::uint64_t room) {
    const std::string_view text = Pick(random_, kNotes);
    const std::size_t length =
        kDescriptionColumn + text.size() + kLineEnd.size();
    if (length > room) return false;
    AppendBlanks(kDescriptionColumn);
    Append(text);
    Append(kLineEnd);
    ++totals_.lines;
    return true;
  }

  // Fills the last `room` bytes with one line that is never an entry line:
  // blanks ended by CR LF, or a single blank (ended by the 1Ah byte) when
  // only one byte is left. REQUIRES: room < kMaxLineBytes, which holds
  // because a whole line no longer fits.
  void AppendFiller(std::uint64_t room) {
    ++totals_.lines;
    if (room == 1) {
      AppendBlanks(1);
      return;
    }
    AppendBlanks(static_cast<std::size_t>(room) - kLineEnd.size());
    Append(kLineEnd);
  }

  void AppendDate() {
    const std::uint64_t month = 1 + random_.Below(12);
    const std::uint64_t day = 1 + random_.Below(28);
    const std::uint64_t year = 88 + random_.Below(8);
    AppendRightAligned(month, 2, '0');
    Append("-");
    AppendRightAligned(day, 2, '0');
    Append("-");
    AppendRightAligned(year, 2, '0');
  }

  // REQUIRES: value has at most `width` digits.
  void AppendRightAligned(std::uint64_t value, std::size_t width,
                          char fill = ' ') {
    char* field = buffer_.get() + used_;
    for (std::size_t i = width; i-- > 0;) {
      field[i] = static_cast<char>('0' + value % 10);
      value /= 10;
      if (value == 0) {
        std::memset(field, fill, i);
        break;
      }
    }
    Advance(width);
  }

  void AppendBlanks(std::size_t count) {
    std::memset(buffer_.get() + used_, ' ', count);
    Advance(count);
  }

  void Append(std::string_view bytes) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    Advance(bytes.size());
  }

  void Advance(std::size_t count) {
    used_ += count;
    totals_.bytes += count;
  }

  void Flush() {
    if (used_ > 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
      ThrowSystemError("write failed");
    }
    used_ = 0;
  }

  const Options& options_;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  Random random_;
  std::vector<std::string> names_;
  std::vector<std::string> descriptions_;
  double credit_ = 1.0;  // the file starts with an entry line
  Totals totals_;
};

// Closes the file on every path; Close() reports a failed final flush.
class OutputFile final {
 public:
  explicit OutputFile(const std::string& path)
      : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) ThrowSystemError("cannot create");
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
  }

  std::FILE* get() const { return file_; }

  void Close() {
    const int status = std::fclose(file_);
    file_ = nullptr;
    if (status != 0) ThrowSystemError("close failed");
  }

 private:
  std::FILE* file_;
};

Totals WriteListing(const Options& options) {
  OutputFile file(options.out_path);
  ListingWriter writer(options, file.get());
  const Totals totals = writer.Write();
  file.Close();
  return totals;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  try {
    const Totals totals = WriteListing(*options);
    std::printf(
        "%s: %llu bytes, %llu lines, %llu entry lines, size total %llu\n",
        options->out_path.c_str(),
        static_cast<unsigned long long>(totals.bytes),
        static_cast<unsigned long long>(totals.lines),
        static_cast<unsigned long long>(totals.entry_lines),
        static_cast<unsigned long long>(totals.size_total));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_listing: %s: %s\n", options->out_path.c_str(),
                 error.what());
    return 1;
  }
  return 0;
}
