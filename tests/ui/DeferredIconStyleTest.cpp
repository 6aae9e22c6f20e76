#include "ui/theme/PTDeferredIconStyle.h"

#include <QApplication>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

// A desktop that picks a style of its own for Qt applications (here Windows, as QT_STYLE_OVERRIDE or a platform
// theme may) leaves the application drawing with Fusion, which takes the theme's palette.
TEST(DeferredIconStyleTest, DrawsWithFusionWhateverStyleTheDesktopPicked)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    const PTDeferredIconStyle style;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(style.baseStyle());
    EXPECT_EQ(style.baseStyle()->name().compare(QStringLiteral("Fusion"), Qt::CaseInsensitive), 0)
        << style.baseStyle()->name().toStdString();
}

} // namespace
