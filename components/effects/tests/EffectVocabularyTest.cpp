// The command vocabulary table.

#include "components/effects/EffectVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST(EffectVocabularyTest, TableHoldsEveryClassWithItsTag)
{
    const auto& table = Effectdesk::EffectVocabulary();
    ASSERT_EQ(191u, table.size());
    EXPECT_EQ(u"Transforms|transforms|Group|group|VideoTransforms|videotransforms|InitialVideoTransforms|"
              u"initialvideotransforms",
              table.front());
    EXPECT_EQ(u"ImageCompose-Render|image-compose-render|VideoCompose|ImageCompose|", table.back());
    const std::u16string expected[] = {
        u"ImageTransform-EffectKenBurns|transform-ken-burns",
        u"ImageTransform-TransformWave|transform-effect-wave",
        u"ImageTransform-TransformRipple|transform-effect-ripple",
        u"ImageTransform-TransformZoomLinear|transform-transform-zoomlinear",
        u"ImageTransform-FilterOrangeGreen|transform-transform-filter-orangegreen",
        u"ImageTransform-AdjustBrightnessEx|transform-adjust-brightness-2",
        u"ImageFile-SaveAsJp2|image-file-save-jp2",
        u"ImageFile-LoadRaw|image-file-load-raw",
        u"ImageCopy|transform-image-copy",
        u"ImagePaint-DrawAnimatedText",
        u"ImagePaint-TextStatic-DrawOnPolyline|image-paint-textstatic-draw-onpolyline",
    };
    for (const auto& entry : expected) {
        EXPECT_NE(table.end(), std::find(table.begin(), table.end(), entry))
            << std::string(entry.begin(), entry.end());
    }
    std::set<std::u16string> classes;
    for (const auto& entry : table) {
        classes.insert(entry.substr(0, entry.find(u'|')));
    }
    EXPECT_EQ(table.size(), classes.size());
}
