#pragma once

#include "platform/store/ObservationToken.h"
#include "sidebar/inspector/PTSelectionSummary.h"
#include "sidebar/inspector/PTSideBarViewController.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class PTIconItegrityController;
class PTIconSideBarPreviewViewController;
class PTLicenceSideBarSegmentController;
class PTOpenInControl;
class PTStoredFileMove;
class PTSideBarTokenField;
class PTSheetTextField;
class PTSideBarSegmentController;
class PTStackView;
class QLabel;
class QPushButton;

// The inspector pane of the icons selected in the grid ("Selection"): name, tags and description, metadata and
// licence of one icon or of several, written back to the icons. A selection whose files are missing or do not
// decode shows an error view offering to replace them, and nothing of it is saved; a large selection whose files
// are still being checked takes no edit either.
//
// The name and the licence are saved as soon as they are chosen, tags and description once confirmed (Return, or
// leaving the field); tag and description edits not yet confirmed wait for the next save, at the latest when the
// selection changes or the application quits.
class PTIconSideBarController : public PTSideBarViewController {
    Q_OBJECT
public:
    static constexpr int MaxTagLength = 255;
    static constexpr int MaxTagsBytes = 64 * 1024;
    // Up to this many icons the files are checked before the pane shows; a larger selection shows at once, its
    // fields fill on later turns of the main queue, and its files are checked meanwhile.
    static constexpr int SelectionCheckedAtOnce = 256;
    // A large selection's items read in one turn of the main queue while its fields are summed up.
    static constexpr int ItemsSummedUpPerTurn = 512;

    explicit PTIconSideBarController(QObject* parent = nullptr);
    ~PTIconSideBarController() override;

    bool wantsAutoSizedView() const override;
    bool saveState(bool& gridNeedsReload) override;
    bool hasEdits() const override;
    void discardEdits() override;
    // Brings the pane forward and puts the caret in the name field; false while the error view shows or the files
    // are being checked.
    bool beginEditingName();
    // The tag field's tokens after an edit.
    void tagsDidChange(const QStringList& tokens);
    // Opens the selected icons in the application the open-in control names.
    void openIn();
    // The error view's action: the damaged icons go to the replacement sheet.
    void replaceIcons();
    // The description was typed into: it is saved with the pane's next save.
    void descriptionDidChange() { descriptionHasChanged_ = true; }

    QWidget* mainStackView() const;
    QWidget* noSelectionView() const { return noSelectionView_; }
    QWidget* errorView() const { return errorView_; }
    PTSheetTextField* nameControl() const { return nameControl_; }
    PTSheetTextField* informativeTextControl() const { return informativeTextControl_; }
    PTSideBarTokenField* tagsControl() const { return tagsControl_; }
    PTIconSideBarPreviewViewController* previewViewController() const { return previewViewController_; }
    PTOpenInControl* openInSegmentControl() const { return openInSegmentControl_; }
    // The tags shown, and the tag field's placeholder.
    const QStringList& shownTags() const { return shownTags_; }
    const QString& tagsPlaceholder() const { return tagsPlaceholder_; }
    QLabel* dateControl() const { return dateControl_; }
    QLabel* typeControl() const { return typeControl_; }
    QLabel* bytesControl() const { return bytesControl_; }
    QLabel* dimensionsControl() const { return dimensionsControl_; }
    QLabel* unicodeControl() const { return unicodeControl_; }
    QLabel* selectedControl() const { return selectedControl_; }
    QWidget* unicodeView() const { return unicodeView_; }
    QWidget* numberItemsSelectedView() const { return numberItemsSelectedView_; }
    QLabel* messageLabel() const { return messageLabel_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    PTLicenceSideBarSegmentController* licenceSegmentController() const { return licenceSegmentController_; }
    const QVector<PTItem*>& invalidItems() const { return invalidItems_; }
    const QVector<QUrl>& invalidFileURLs() const { return invalidFileURLs_; }
    // The name, tags and description section, and the metadata section.
    PTSideBarSegmentController* inputController() const { return inputController_; }
    PTSideBarSegmentController* infoController() const { return infoController_; }

protected:
    void controllerDidLoad() override;
    void willReceiveTopLevelGroupsAndCollections() override;
    void willReceiveNewItems(bool clear) override;
    void didReceiveNewItems(bool clear) override;

private:
    QWidget* makeErrorView();
    // While a large selection's files are checked its fields take no edit.
    void setChecking(bool checking);
    // Items shown whose files were found whole.
    bool mayEdit() const;
    PTSelectionSummary summaryOfItems() const;
    void refresh(const PTSelectionSummary& summary);
    // Reads the next slice of a large selection's items, then the next on a later turn, and shows the summary
    // once all are read; nothing once `selection` is no longer the newest.
    void summarize(quint64 selection);
    void queueSummarySlice(quint64 selection);
    // A large selection's pane before its summary is in: its count, blank fields, and the checking message.
    void showPendingSummary();
    void checkInBackground(const PTSelectionSummary& summary);
    void observeLicences(const QSet<PTCollection*>& sets);
    // The open-in control's example files.
    void refreshOpenIn(const PTSelectionSummary& summary);
    void refreshName();
    void refreshDescription(const PTSelectionSummary& summary);
    void refreshTags(const PTSelectionSummary& summary);
    void refreshMetadata(const PTSelectionSummary& summary);
    // The size the files share, or "Multiple". Any thread.
    static QString commonSize(const QStringList& files);
    void refreshLicence(const sideBarFields::LicenceChoice& choice);
    void scheduleLicenceRefresh();
    // The trimmed name typed; nothing when the field names nothing.
    std::optional<QString> typedName() const;
    bool saveName(PTStoredFileMove& renames);
    void saveLicence();
    void saveTags();
    void saveDescription();
    bool renameItem(PTItem* item, const QString& name, QSet<QString>& handedOut, PTStoredFileMove& renames);
    void renamesWereNotStored();
    void showDamaged(const PTIconItegrityController& check);

    PTStackView* mainStackView_ = nullptr;
    QWidget* noSelectionView_ = nullptr;
    QWidget* errorView_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    PTSheetTextField* nameControl_ = nullptr;
    PTSheetTextField* informativeTextControl_ = nullptr;
    PTSideBarTokenField* tagsControl_ = nullptr;
    PTIconSideBarPreviewViewController* previewViewController_ = nullptr;
    PTOpenInControl* openInSegmentControl_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* dateControl_ = nullptr;
    QLabel* typeControl_ = nullptr;
    QLabel* bytesControl_ = nullptr;
    QLabel* dimensionsControl_ = nullptr;
    QLabel* unicodeControl_ = nullptr;
    QLabel* selectedControl_ = nullptr;
    QWidget* unicodeView_ = nullptr;
    QWidget* numberItemsSelectedView_ = nullptr;
    PTSideBarSegmentController* inputController_ = nullptr;
    PTSideBarSegmentController* infoController_ = nullptr;
    PTLicenceSideBarSegmentController* licenceSegmentController_ = nullptr;

    QStringList shownTags_;
    QString tagsPlaceholder_;
    QStringList fieldTags_;
    QVector<PTItem*> invalidItems_;
    QVector<QUrl> invalidFileURLs_;
    std::vector<pt::store::ObservationToken> licenceObservations_;
    std::shared_ptr<PTIconItegrityController> integrityCheck_;
    // Counts the size requests; a worker's answer shows only while it is the newest.
    std::shared_ptr<std::atomic<quint64>> sizeRequest_ = std::make_shared<std::atomic<quint64>>(0);
    // Counts the selections handed over; a pending summary step runs only for the newest.
    quint64 selection_ = 0;
    // The large selection's summary while its items are read.
    PTSelectionSummary pendingSummary_;
    bool ignoreControllerSwap_ = false;
    bool checking_ = false;
    bool requestingLicenceRefresh_ = false;
    bool tagsHaveChanged_ = false;
    bool descriptionHasChanged_ = false;
};
