// SPDX-License-Identifier: MIT
#include "view/html_form.h"

#include <gtest/gtest.h>

#include <string>

namespace qav {
namespace {

TEST(HtmlPageTest, SectionsRunsAndEscapes) {
  const ShownText first = ReadShownText("@X1Fa<&@X0E\xDC\r\n\x01\"");
  const ShownText second = ReadShownText("");
  const HtmlSection sections[] = {{"ONE<.HED", &first}, {"TWO.HED", &second}};
  const std::string page = HtmlPage(sections, BlinkBit::kBlink);
  EXPECT_NE(page.find("<title>ONE&lt;.HED, TWO.HED</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<h2>ONE&lt;.HED</h2>\n<div class=\"hed\">\n"
                      "<div><span class=\"f15 b1\">a&lt;&amp;</span>"
                      "<span class=\"f14 b0\">▄</span></div>\n"
                      "<div><span class=\"f14 b0\">☺&quot;</span></div>\n"
                      "</div>\n</section>\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<h2>TWO.HED</h2>\n<div class=\"hed\">\n</div>"),
            std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(page.ends_with("</html>\n"));
}

}  // namespace
}  // namespace qav
