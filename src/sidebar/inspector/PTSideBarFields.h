#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <type_traits>
#include <utility>

class PTLicence;
class PTSheetTextField;
class QLabel;
class QWidget;

// What the inspector panes share: their rows and fields, and how they sum up the values of several objects.
namespace sideBarFields {

// A metadata row: a dim title on the left and a value label on the right (returned through value).
QWidget* makeMetaRow(const QString& title, QLabel** value);
// A text field of the panes' input sections.
PTSheetTextField* makeTextField(const QString& accessibleName);
// The refusal message under an input section; hidden while empty.
QLabel* makeMessageLabel();
void showMessage(QLabel* label, const QString& message);

// The one value all the texts share; "Multiple" when they differ; empty when there are none.
QString commonText(const QStringList& texts);

// The same for values that come one at a time, for selections of thousands summed up over several turns:
// `text()` is written out only where the raw value differs from the one before it (the text must follow from the
// raw value), and nothing more is written once two texts differ.
template <typename Raw>
class CommonText {
public:
    template <typename Text>
    void add(Raw raw, Text text)
    {
        if (multiple_ || (last_ && raw == *last_))
            return;
        if (!last_) {
            first_ = text();
        } else if (text() != first_) {
            multiple_ = true;
        }
        last_ = std::move(raw);
    }
    bool isMultiple() const { return multiple_; }
    QString text() const { return !last_ ? QString() : multiple_ ? QObject::tr("Multiple") : first_; }

private:
    std::optional<Raw> last_;
    QString first_;
    bool multiple_ = false;
};

// The same for `count` values given by index; the first text that differs ends the walk.
template <typename Raw, typename Text>
QString commonText(qsizetype count, Raw raw, Text text)
{
    CommonText<std::decay_t<decltype(raw(qsizetype(0)))>> common;
    for (qsizetype i = 0; i < count && !common.isMultiple(); ++i)
        common.add(raw(i), [&] { return text(i); });
    return common.text();
}

// The description shown for several objects and its placeholder: the shared trimmed text when all agree (a
// blank one counts as none), else empty with "Multiple Descriptions".
struct Description {
    QString text;
    QString placeholder;
};
Description describe(const QStringList& descriptions);

// describe() for descriptions that come one at a time.
class CommonDescription {
public:
    void add(const QString& description);
    Description result() const;

private:
    std::optional<QString> first_;
    bool multiple_ = false;
};

// The licence shown for objects whose licences are given (null: none): the one they share, or multiple.
struct LicenceChoice {
    PTLicence* licence = nullptr;
    bool multiple = false;
};
LicenceChoice chooseLicence(const QVector<PTLicence*>& licences);

// chooseLicence() for licences that come one at a time.
class CommonLicence {
public:
    void add(PTLicence* licence);
    LicenceChoice result() const { return choice_; }

private:
    LicenceChoice choice_;
    bool any_ = false;
};

// Why a typed name is refused (empty, or holding "/", NUL or a control character); empty when it is fine.
QString nameProblem(const QString& trimmedName);

} // namespace sideBarFields
