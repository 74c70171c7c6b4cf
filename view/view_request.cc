// SPDX-License-Identifier: MIT
#include "view/view_request.h"

#include "view/view_failure.h"

namespace qav {
namespace {

// The --help text, in three parts around the line of --png.
constexpr std::string_view kUsageBeforePng =
    "Usage: qav40-view [FORM] [OPTION]... FILE...\n"
    "Shows header files (code page 437 text with @X colour codes) as their\n"
    "readers see them.\n"
    "\n"
    "Forms (one at most):\n"
    "  (none)           on a terminal as --terminal, else as --plain\n"
    "  --terminal       UTF-8 in colour, through SGR sequences\n"
    "  --plain          UTF-8 with the colour codes taken out\n"
    "  --ansi           ANSI art: code page 437, SGR colours, CR LF, SAUCE\n"
    "  --html           one standalone web page, a section for each file\n";
constexpr std::string_view kPngLine =
    "  --png OUT.png    a picture of one file in a code page 437 font\n";
constexpr std::string_view kPngMissingLine =
    "                   (not in this build, which draws no pictures)\n";
constexpr std::string_view kUsageAfterPng =
    "\n"
    "Options:\n"
    "  --colors=16      the terminal's 16 colours instead of exact 24-bit "
    "ones\n"
    "  --ice            read the blink bit as a bright background\n"
    "  --bits 9         9-pixel character cells in the picture (default 8)\n"
    "  --scale N        the picture N times as large, N from 1 to 8 "
    "(default 1)\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 when every file was shown, 1 when a file could not be\n"
    "read (the others are shown), 2 for a bad command line.\n";

class RequestReader {
 public:
  explicit RequestReader(std::span<const std::string_view> arguments)
      : arguments_(arguments) {}

  ViewRequest Read() {
    bool options_end = false;
    while (at_ < arguments_.size()) {
      const std::string_view argument = arguments_[at_++];
      if (options_end || argument == "-" || !argument.starts_with("-")) {
        request_.files.push_back(argument);
      } else if (argument == "--") {
        options_end = true;
      } else {
        ReadOption(argument);
      }
    }
    CheckFiles();
    return request_;
  }

 private:
  void ReadOption(std::string_view option) {
    const std::size_t equals = option.find('=');
    const std::string_view name = option.substr(0, equals);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = option.substr(equals + 1);
    if (name == "--help") {
      request_.help = true;
    } else if (name == "--version") {
      request_.version = true;
    } else if (name == "--terminal") {
      SetForm(ViewForm::kTerminal, name);
    } else if (name == "--plain") {
      SetForm(ViewForm::kPlain, name);
    } else if (name == "--ansi") {
      SetForm(ViewForm::kAnsi, name);
    } else if (name == "--html") {
      SetForm(ViewForm::kHtml, name);
    } else if (name == "--png") {
      SetForm(ViewForm::kPng, name);
      request_.png_name = std::string(ValueOf(name, value));
      if (request_.png_name.empty()) RaiseViewFailure("--png needs a name");
    } else if (name == "--colors") {
      ReadColours(ValueOf(name, value));
    } else if (name == "--ice") {
      request_.blink_bit = BlinkBit::kBrightBackground;
    } else if (name == "--bits") {
      ReadBits(ValueOf(name, value));
    } else if (name == "--scale") {
      ReadScale(ValueOf(name, value));
    } else {
      RaiseViewFailure("unknown option '" + std::string(option) + "'");
    }
    if (value && (name == "--help" || name == "--version" ||
                  name == "--terminal" || name == "--plain" ||
                  name == "--ansi" || name == "--html" || name == "--ice")) {
      RaiseViewFailure("option '" + std::string(name) + "' takes no value");
    }
  }

  // The value after "=", else the next argument.
  std::string_view ValueOf(std::string_view name,
                           std::optional<std::string_view> value) {
    if (value) return *value;
    if (at_ == arguments_.size()) {
      RaiseViewFailure("option '" + std::string(name) + "' needs a value");
    }
    return arguments_[at_++];
  }

  void SetForm(ViewForm form, std::string_view name) {
    if (request_.form != ViewForm::kByOutput && request_.form != form) {
      RaiseViewFailure("only one form at a time ('" + std::string(name) +
                       "' after another)");
    }
    request_.form = form;
  }

  void ReadColours(std::string_view value) {
    if (value == "16") {
      request_.colours = TerminalColours::kSixteen;
    } else if (value == "24bit" || value == "24") {
      request_.colours = TerminalColours::kTrueColour;
    } else {
      RaiseViewFailure("--colors takes 16 or 24bit, not '" +
                       std::string(value) + "'");
    }
  }

  void ReadBits(std::string_view value) {
    if (value == "8") {
      request_.cell_width = CellWidth::kEight;
    } else if (value == "9") {
      request_.cell_width = CellWidth::kNine;
    } else {
      RaiseViewFailure("--bits takes 8 or 9, not '" + std::string(value) + "'");
    }
  }

  void ReadScale(std::string_view value) {
    static_assert(kLeastScale >= 1 && kMostScale <= 9, "one digit");
    if (value.size() != 1 || value[0] < '0' + kLeastScale ||
        value[0] > '0' + kMostScale) {
      RaiseViewFailure("--scale takes " + std::to_string(kLeastScale) + " to " +
                       std::to_string(kMostScale) + ", not '" +
                       std::string(value) + "'");
    }
    request_.scale = value[0] - '0';
  }

  void CheckFiles() const {
    if (request_.help || request_.version) return;
    if (request_.files.empty()) RaiseViewFailure("no file named");
    if (request_.form == ViewForm::kPng && request_.files.size() != 1) {
      RaiseViewFailure("--png draws one file, not " +
                       std::to_string(request_.files.size()));
    }
  }

  std::span<const std::string_view> arguments_;
  std::size_t at_ = 0;
  ViewRequest request_;
};

}  // namespace

ViewRequest ReadViewRequest(std::span<const std::string_view> arguments) {
  return RequestReader(arguments).Read();
}

std::string ViewUsage(bool draws_pictures) {
  std::string usage(kUsageBeforePng);
  usage += kPngLine;
  if (!draws_pictures) usage += kPngMissingLine;
  usage += kUsageAfterPng;
  return usage;
}

}  // namespace qav
