// SPDX-License-Identifier: MIT
// A header as a web page: one standalone page with inline CSS and no script,
// each run of one colour a span with a class for its foreground and one for
// its background, in cells that tile without gaps.
#ifndef QAV_VIEW_HTML_FORM_H_
#define QAV_VIEW_HTML_FORM_H_

#include <span>
#include <string>
#include <string_view>

#include "view/form_output.h"
#include "view/shown_text.h"
#include "view/text_colours.h"

namespace qav {

// One file of the page.
struct HtmlSection {
  std::string_view name;
  const ShownText* text = nullptr;
};

// The classes of a run in `attribute`: "fN bN" with palette indexes 0 to 15,
// and " k" for blinking.
std::string HtmlClasses(TextAttribute attribute, BlinkBit blink_bit);

// The page is written a file at a time, so that it holds no more than one
// file at once: the head, then a section for each file, then the end.

// Writes the page's head, its title `names` joined by ", ".
void WriteHtmlHead(std::span<const std::string_view> names, FormOutput& output);
// Writes the section of one file: its name as the heading, then its text,
// one block per line.
void WriteHtmlSection(const HtmlSection& section, BlinkBit blink_bit,
                      FormOutput& output);
// Ends the page and hands on what is left of it.
void WriteHtmlEnd(FormOutput& output);

// The page of `sections`, its title their names, as one string.
std::string HtmlPage(std::span<const HtmlSection> sections, BlinkBit blink_bit);

}  // namespace qav

#endif  // QAV_VIEW_HTML_FORM_H_
