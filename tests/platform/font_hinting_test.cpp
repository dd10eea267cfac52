/*
 * Checks that installing the hinting rule changes what fontconfig answers for a Chinese family and
 * leaves Latin families as they were. The test asks for both before the install, then again after
 * it, and compares. The two named fonts must be present, since fontconfig answers with a
 * substitute for a missing family and the family checks then stop the test.
 */
#include "platform/font_hinting.h"

#include <fontconfig/fontconfig.h>
#include <QString>
#include <gtest/gtest.h>

namespace {

struct Match {
    QString family;
    // Stays -1 when the font gives no hint style, which equals none of fontconfig's own values.
    int hint_style = -1;
};

// The font fontconfig picks for a family, with the hint style it gives it,
// the way Qt asks when it sets up a font for drawing.
Match match(const char* family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    Match m;
    if (font) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch)
            m.family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternGetInteger(font, FC_HINT_STYLE, 0, &m.hint_style);
        // The name points into this pattern, so it has to be copied before this call.
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return m;
}

}  // namespace

TEST(FontHinting, ChineseFontsLoseTheirHintingAndLatinFontsKeepTheDesktops)
{
    ASSERT_TRUE(FcInit());
    const Match latin_before = match("DejaVu Sans");
    ASSERT_EQ(latin_before.family, QStringLiteral("DejaVu Sans"));
    const Match chinese_before = match("WenQuanYi Micro Hei");
    ASSERT_EQ(chinese_before.family, QStringLiteral("WenQuanYi Micro Hei"));
    ASSERT_NE(chinese_before.hint_style, FC_HINT_NONE);

    ASSERT_TRUE(font_hinting::install());

    EXPECT_EQ(match("WenQuanYi Micro Hei").hint_style, FC_HINT_NONE);
    EXPECT_EQ(match("DejaVu Sans").hint_style, latin_before.hint_style);
    EXPECT_EQ(match("DejaVu Sans Mono").hint_style, latin_before.hint_style);
}
