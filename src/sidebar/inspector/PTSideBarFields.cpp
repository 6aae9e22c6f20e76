/*
 * Builders for the inspector panes' rows, fields and message labels, and reducers that sum up the
 * values of several objects into one shown value or "Multiple". The Common* classes keep a running
 * result across add() calls, and the free functions feed a whole list through them at once.
 */
#include "sidebar/inspector/PTSideBarFields.h"

#include "foundation/StringAdditions.h"
#include "sidebar/NameRefusal.h"
#include "sidebar/inspector/PTSidebarMetaLabel.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/theme/PTStyles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace sideBarFields {

// The value label is created here and handed back through value, which must point to writable
// storage; the row's layout owns the label.
QWidget* makeMetaRow(const QString& title, QLabel** value)
{
    auto* row = new QWidget;
    row->setAccessibleName(title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new PTSidebarMetaLabel(title);
    label->setAccessibleName(title);
    *value = new QLabel;
    (*value)->setAccessibleName(QObject::tr("%1 value").arg(title));
    (*value)->setFont(PTStyles::systemFont(11));
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    // The stretch pushes the value to the right edge.
    layout->addStretch();
    layout->addWidget(*value);
    // The row gets its natural size even before any layout sizes it.
    row->resize(row->sizeHint());
    return row;
}

PTSheetTextField* makeTextField(const QString& accessibleName)
{
    auto* field = new PTSheetTextField;
    field->setAccessibleName(accessibleName);
    field->setFixedHeight(24);
    return field;
}

QLabel* makeMessageLabel()
{
    auto* label = new QLabel;
    label->setAccessibleName(QObject::tr("Input message"));
    label->setWordWrap(true);
    label->setFont(PTStyles::systemFont(11));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0xDA, 0x32, 0x47));
    label->setPalette(colours);
    label->setVisible(false);
    return label;
}

void showMessage(QLabel* label, const QString& message)
{
    label->setText(message);
    // An empty message hides the label, so it takes no space.
    label->setVisible(!message.isEmpty());
    if (!message.isEmpty())
        label->resize(label->sizeHint());
}

QString commonText(const QStringList& texts)
{
    if (texts.isEmpty())
        return {};
    // Texts are compared exactly: ["a", "a"] gives "a", while ["a", "A"] gives "Multiple".
    for (const QString& text : texts)
        if (text != texts.first())
            return QObject::tr("Multiple");
    return texts.first();
}

Description describe(const QStringList& descriptions)
{
    CommonDescription common;
    for (const QString& description : descriptions)
        common.add(description);
    return common.result();
}

void CommonDescription::add(const QString& description)
{
    // Once two descriptions differ, later ones are not even trimmed.
    if (multiple_)
        return;
    // Compared after trimming, so "  x " and "x" agree.
    QString trimmed = stringAdditions::trim(description);
    if (!first_)
        first_ = std::move(trimmed);
    else if (trimmed != *first_)
        multiple_ = true;
}

Description CommonDescription::result() const
{
    if (multiple_)
        return {QString(), QObject::tr("Multiple Descriptions")};
    // With no descriptions the text is empty and the placeholder is "Description".
    return {first_.value_or(QString()), QObject::tr("Description")};
}

LicenceChoice chooseLicence(const QVector<PTLicence*>& licences)
{
    CommonLicence common;
    for (PTLicence* licence : licences)
        common.add(licence);
    return common.result();
}

void CommonLicence::add(PTLicence* licence)
{
    // The first licence is taken even when it is null; any later one that differs, null included,
    // makes the choice multiple. For example, [L, null] gives {null, true}.
    if (!any_) {
        any_ = true;
        choice_.licence = licence;
    } else if (licence != choice_.licence) {
        choice_ = {nullptr, true};
    }
}

QString nameProblem(const QString& trimmedName)
{
    // Only emptiness is checked here; every other rule comes from nameRefusal.
    if (trimmedName.isEmpty())
        return QObject::tr("A name cannot be empty.");
    return nameRefusal(trimmedName);
}

} // namespace sideBarFields
