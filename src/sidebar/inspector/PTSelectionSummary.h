#pragma once

#include "sidebar/inspector/PTSideBarFields.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <optional>
#include <utility>

class PTCollection;
class PTItem;

// What the icon pane shows for a selection, summed up in one walk over its items: their files and types, the
// description, tags, metadata and licence they share, their sets, and one file per type for the open-in control.
// The items may come a slice at a time, in the selection's order, so that a selection of tens of thousands is
// read over many turns of the main queue; the answers are those of the items added so far.
class PTSelectionSummary {
public:
    void add(const QVector<PTItem*>& items);

    qsizetype count() const { return files_.size(); }
    // The items' file paths as PTItem::filePaths gives them, and their types, in the order added.
    const QStringList& files() const { return files_; }
    const QVector<qint64>& types() const { return types_; }
    bool allSVG() const { return allSVG_; }
    sideBarFields::Description description() const { return description_.result(); }
    // The tags every item carries, by normal form, written as the last item carrying each writes it; whether any
    // item has a tag.
    const QHash<QString, QString>& commonTags() const { return commonTags_; }
    bool anyTag() const { return anyTag_; }
    QString date() const { return date_.text(); }
    QString type() const { return type_.text(); }
    QString dimensions() const { return dimensions_.text(); }
    // The first two different Unicode code points, in the order met.
    const QStringList& unicodes() const { return unicodes_; }
    sideBarFields::LicenceChoice licence() const { return licence_.result(); }
    const QSet<PTCollection*>& sets() const { return sets_; }
    // The file of the first item of each type.
    const QList<QUrl>& openInExamples() const { return openInExamples_; }

private:
    void add(PTItem* item);

    QStringList files_;
    QVector<qint64> types_;
    bool allSVG_ = true;
    sideBarFields::CommonDescription description_;
    QHash<QString, QString> commonTags_;
    bool anyTag_ = false;
    sideBarFields::CommonText<qint64> date_;
    sideBarFields::CommonText<QString> type_;
    sideBarFields::CommonText<std::pair<qint64, qint64>> dimensions_;
    QStringList unicodes_;
    sideBarFields::CommonLicence licence_;
    QSet<PTCollection*> sets_;
    QSet<qint64> openInTypes_;
    QList<QUrl> openInExamples_;
};
