/*
 * Drives PortalContrastSource against FakeDesktopPortal or a missing bus, recording each
 * reduceTransparencyChanged value in answers. Each wait spins the main queue until the expected
 * count or value arrives. reducesTransparency is also checked directly on raw values.
 */
#include "platform/desktop/AccessibilityDisplay.h"
#include "platform/desktop/PortalContrastSource.h"

#include "FakeDesktopPortal.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusVariant>

#include <gtest/gtest.h>

namespace {

// The display reads the portal's contrast once, then follows its changes to that setting and no other.
TEST(PortalContrastSourceTest, TheDisplayFollowsThePortalsContrast)
{
    // Both settings start at 1, so the first read of contrast reduces transparency; color-scheme
    // is there to show that it is ignored.
    FakeDesktopPortal portal({{QStringLiteral("contrast"), 1u}, {QStringLiteral("color-scheme"), 1u}});
    ASSERT_TRUE(portal.registered);
    auto source = std::make_unique<pt::PortalContrastSource>();
    std::vector<bool> answers;
    QObject::connect(source.get(), &pt::ReduceTransparencySource::reduceTransparencyChanged,
                     [&answers](bool reduce) { answers.push_back(reduce); });
    pt::AccessibilityDisplay display(std::move(source));
    EXPECT_FALSE(display.reduceTransparency()) << "nothing is reduced before the portal answers";
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return answers.size() == 1; }));
    EXPECT_TRUE(display.reduceTransparency());

    portal.signalSetting(QStringLiteral("color-scheme"), 0u);
    // The colour scheme is signalled first. Only the contrast change adds the second answer,
    // false.
    portal.signalSetting(QStringLiteral("contrast"), 0u);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return answers.size() == 2; }));
    EXPECT_FALSE(display.reduceTransparency());
    // A later change of the contrast comes after anything the colour scheme's change could have brought.
    portal.signalSetting(QStringLiteral("contrast"), 1u);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return answers.back(); }));
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true})) << "the colour scheme's change is not the contrast's";
}

TEST(PortalContrastSourceTest, NoPortalOrNoBusReducesNothing)
{
    pt::PortalContrastSource withoutPortal;
    // A connection by a name that was never opened stands for no bus; both sources still answer
    // false.
    pt::PortalContrastSource withoutBus(QDBusConnection(QStringLiteral("no such connection")));
    std::vector<bool> answers;
    for (pt::PortalContrastSource* source : {&withoutPortal, &withoutBus}) {
        QObject::connect(source, &pt::ReduceTransparencySource::reduceTransparencyChanged,
                         [&answers](bool reduce) { answers.push_back(reduce); });
        source->start();
    }
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST(PortalContrastSourceTest, OnlyContrastOneReducesTransparency)
{
    struct Case {
        QVariant value;
        bool expected;
    };
    const Case cases[] = {
        {QVariant::fromValue(1u), true},
        {QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))), true},
        {QVariant::fromValue(0u), false},
        {QVariant::fromValue(2u), false},
        {QVariant(1), false}, // the portal's contrast is unsigned
        {QVariant(QStringLiteral("1")), false},
        {QVariant(), false},
    };
    // Each failure prints the value's type name, because the cases differ mostly by type. Only an
    // unsigned 1, bare or wrapped, reduces transparency.
    for (const Case& c : cases)
        EXPECT_EQ(pt::PortalContrastSource::reducesTransparency(c.value), c.expected) << c.value.typeName();
}

} // namespace
