/*
 * Checks that the kit controls' setters and getters round-trip. Each case builds a control, checks
 * its defaults (flags off, an invalid colour, empty handlers), sets new values and reads them
 * back. The cases are name and lambda pairs handed to expectRoundTrips, and each lambda returns
 * true only when all its checks hold. Every handler set here calls the shared calls object, so
 * calling a handler read back inside calls.once ties it to the one that was given.
 */
#include "ui/colour/PTColorBlockView.h"
#include "ui/colour/PTColourPickerControl.h"
#include "ui/colour/PTColourPickerController.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/sheets/PTProgressSheetWindow.h"
#include "ui/views/PTPageControllerView.h"
#include "ui/views/PTStackView.h"

#include <QMouseEvent>
#include <QTemporaryDir>

#include "HandlerCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the kit's controls keep for their owners reads back as it was set: values as given, handlers as the ones
// given (calling the handler read back reaches the one set).
TEST(KitAccessorsTest, WhatIsSetReadsBack)
{
    // Gives the swatch grid a real, empty directory as its path. It lives for the whole test
    // because the swatch grid case captures it by reference.
    QTemporaryDir swatches;
    pt::test::HandlerCalls calls;
    pt::test::expectRoundTrips({
        {"stack view: sizing and background",
         [] {
             // Defaults come first: both resize flags are off and there is no background, which
             // reads as an invalid QColor.
             PTStackView stack;
             const bool unset = !stack.autoresizesSuperview() && !stack.autoresizesWindow()
                                && !stack.backgroundColor().isValid();
             stack.setAutoresizesSuperview(true);
             stack.setAutoresizesWindow(true);
             stack.setBackgroundColor(QColor(0x12, 0x34, 0x56));
             return unset && stack.autoresizesSuperview() && stack.autoresizesWindow()
                    && stack.backgroundColor() == QColor(0x12, 0x34, 0x56);
         }},
        {"stack view: handlers",
         [&] {
             PTStackView stack;
             // A handler that has not been set must test false. A default that already held a
             // callable fails here instead of passing the round trip.
             if (stack.didLayoutHandler() || stack.eventHandler() || stack.spacerViewHandler())
                 return false;
             stack.setDidLayoutHandler([&calls](const QRect&) { calls(); });
             // Returns true because the event handler's signature yields a bool; this test does
             // not check the value.
             stack.setEventHandler([&calls](QMouseEvent*) {
                 calls();
                 return true;
             });
             stack.setSpacerViewHandler([&calls](QWidget*, QWidget*, int) { calls(); });
             // A real event object exists only to give the handler a valid pointer; its positions
             // are zero and the lambda ignores it.
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
             return calls.once([&] { stack.didLayoutHandler()(QRect()); })
                    && calls.once([&] { stack.eventHandler()(&press); })
                    && calls.once([&] { stack.spacerViewHandler()(nullptr, nullptr, 0); });
         }},
        {"progress sheet",
         [&] {
             PTProgressSheetWindow sheet(QStringLiteral("Working"));
             if (sheet.accessoryView() || sheet.cancelHandler() || sheet.allowsCancellation()
                 || sheet.allowsButtonControls())
                 return false;
             auto* accessory = new QWidget;
             sheet.setAccessoryView(accessory);
             sheet.setCancelHandler([&calls] { calls(); });
             sheet.setAllowsCancellation(true);
             sheet.setAllowsButtonControls(true);
             // cancel() is also wrapped in calls.once, so it is expected to reach the handler that
             // was just set.
             return sheet.accessoryView() == accessory && sheet.allowsCancellation() && sheet.allowsButtonControls()
                    && calls.once([&] { sheet.cancelHandler()(); }) && calls.once([&] { sheet.cancel(); });
         }},
        {"sheet text field",
         [] {
             PTSheetTextField field;
             // The shared radius is set before the per-corner ones. The two corners not set
             // afterwards therefore read 4, and the other two read their own values.
             field.setBorderRadius(4);
             field.setTopRightBorderRadius(6);
             field.setBottomLeftBorderRadius(7);
             return field.borderRadius() == 4 && field.topLeftBorderRadius() == 4 && field.topRightBorderRadius() == 6
                    && field.bottomLeftBorderRadius() == 7 && field.bottomRightBorderRadius() == 4;
         }},
        {"page view",
         [] {
             PTPageControllerView pages;
             // Before anything is set, the duration is expected to be exactly 0.8.
             const bool standard = pages.transitionDuration() == 0.8;
             pages.setTransitionDuration(0.25);
             return standard && pages.transitionDuration() == 0.25;
         }},
        {"colour picker",
         [&] {
             // Built with red as its starting colour. The show and close handlers below are handed
             // the controller itself through &picker.
             PTColourPickerController picker(Qt::red);
             if (picker.colorDidChangeHandler() || picker.pickerDidShowHandler() || picker.pickerDidCloseHandler())
                 return false;
             picker.setColorDidChangeHandler([&calls](const QColor&, const QColor&) { calls(); });
             picker.setPickerDidShowHandler([&calls](PTColourPickerController*) { calls(); });
             picker.setPickerDidCloseHandler([&calls](PTColourPickerController*) { calls(); });
             return calls.once([&] { picker.colorDidChangeHandler()(Qt::red, QColor()); })
                    && calls.once([&] { picker.pickerDidShowHandler()(&picker); })
                    && calls.once([&] { picker.pickerDidCloseHandler()(&picker); });
         }},
        {"colour picker control",
         [&] {
             PTColourPickerControl control;
             if (control.colorDidChangeHandler())
                 return false;
             control.setColorDidChangeHandler([&calls](const QColor&, const QColor&) { calls(); });
             return calls.once([&] { control.colorDidChangeHandler()(Qt::red, QColor()); });
         }},
        {"swatch grid",
         [&] {
             PTColorBlockView grid(nullptr, swatches.path());
             if (grid.clickHandler() || grid.newColorHandler())
                 return false;
             grid.setClickHandler([&calls](const QColor&) { calls(); });
             grid.setNewColorHandler([&calls] {
                 calls();
                 return QColor(Qt::blue);
             });
             // newColorHandler runs twice here: once counted, and once more to check that the
             // colour it returns comes back through the getter.
             return calls.once([&] { grid.clickHandler()(Qt::red); })
                    && calls.once([&] { grid.newColorHandler()(); }) && grid.newColorHandler()() == QColor(Qt::blue);
         }},
    });
}

} // namespace
