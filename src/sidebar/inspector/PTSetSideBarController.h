#pragma once

#include "foundation/FolderSize.h"
#include "platform/store/ObservationToken.h"
#include "sidebar/inspector/PTSideBarViewController.h"

#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

class PTLicenceSideBarSegmentController;
class PTSheetTextField;
class PTSideBarSegmentController;
class PTStackView;
class PTToolbarSegmentedControl;
class QFileSystemWatcher;
class QLabel;

// The inspector pane of what the source list selects ("Icon Set", "Icon Sets" for several): the name and
// description of the one selected set or group, facts about the sets the grid shows (icons, date, size on disk,
// number of sets), their licence, and the export of the selected set or group as a bundle.
class PTSetSideBarController : public PTSideBarViewController {
    Q_OBJECT
public:
    // Sums the sizes of the folders, asking `wanted` as it goes, and calls back on the main queue once it ended:
    // with the total, or nothing when `wanted` stopped it.
    using FolderSizer =
        std::function<void(const QStringList& paths, folderSize::Wanted wanted, folderSize::CountCallback callback)>;
    // How long the shown sets' folders stay still before their size is summed again.
    static constexpr int FolderSettleMs = 500;

    explicit PTSetSideBarController(QObject* parent = nullptr);
    ~PTSetSideBarController() override;

    bool wantsAutoSizedView() const override;
    bool saveState(bool& gridNeedsReload) override;
    bool hasEdits() const override;
    void discardEdits() override;
    void setFolderSizer(FolderSizer sizer) { folderSizer_ = std::move(sizer); }

    QWidget* mainStackView() const;
    QWidget* noSelectionView() const { return noSelectionView_; }
    PTSheetTextField* nameControl() const { return nameControl_; }
    PTSheetTextField* informativeTextControl() const { return informativeTextControl_; }
    QLabel* iconsField() const { return iconsField_; }
    QLabel* dateField() const { return dateField_; }
    QLabel* sizeField() const { return sizeField_; }
    QLabel* selectionField() const { return selectionField_; }
    QWidget* selectionView() const { return selectionView_; }
    QWidget* dateView() const { return dateView_; }
    QLabel* messageLabel() const { return messageLabel_; }
    PTToolbarSegmentedControl* exportControl() const { return exportControl_; }
    PTSideBarSegmentController* infoSegmentController() const { return infoSegmentController_; }
    PTSideBarSegmentController* inputSegmentController() const { return inputSegmentController_; }
    // Which kinds the selected top-level objects hold (PTObjectSelectionController's mask).
    int objectSelectionMask() const { return objectSelectionMask_; }
    // The export control's action: the one selected group or set as a bundle.
    void exportPictern();
    // The description was typed into: it is saved with the pane's next save.
    void descriptionDidChange() { descriptionDidChange_ = true; }
    PTLicenceSideBarSegmentController* licenceSegmentController() const { return licenceSegmentController_; }

protected:
    void controllerDidLoad() override;
    void willReceiveTopLevelGroupsAndCollections() override;
    void didReceiveTopLevelGroupsAndCollections() override;
    void didReceiveNewCollections() override;

private:
    pt::store::ManagedObject* singularObject() const;
    void refreshName();
    void refreshDescription();
    void refreshFacts();
    // A first total says "Calculating" until it comes; a later one, as files come and go, keeps the last total.
    void refreshSize(bool followingFiles = false);
    // Starts the count that waits, unless one runs.
    void startWaitingCount();
    void watchFolders(const QStringList& paths);
    void refreshLicence();
    // The trimmed name typed for the object; nothing when it is the object's name or the field names nothing.
    std::optional<QString> typedName(pt::store::ManagedObject* object) const;
    bool saveName(pt::store::ManagedObject* object);
    bool saveLicence();
    bool saveDescription();

    PTStackView* mainStackView_ = nullptr;
    QWidget* noSelectionView_ = nullptr;
    PTSheetTextField* nameControl_ = nullptr;
    PTSheetTextField* informativeTextControl_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* iconsField_ = nullptr;
    QLabel* dateField_ = nullptr;
    QLabel* sizeField_ = nullptr;
    QLabel* selectionField_ = nullptr;
    QWidget* dateView_ = nullptr;
    QWidget* selectionView_ = nullptr;
    PTToolbarSegmentedControl* exportControl_ = nullptr;
    PTSideBarSegmentController* inputSegmentController_ = nullptr;
    PTSideBarSegmentController* infoSegmentController_ = nullptr;
    PTLicenceSideBarSegmentController* licenceSegmentController_ = nullptr;
    FolderSizer folderSizer_;
    // The size follows the shown sets' folders as their icons' files come and go (a removal, the tidying of one
    // that was cut short), summed again once the folders have been still for a moment.
    QFileSystemWatcher* folderWatcher_ = nullptr;
    QTimer folderSettle_;
    pt::store::ObservationToken nameObservation_;
    // One size count at a time: a count of folders as large as a set of tens of thousands of icons takes a while,
    // and a new one each time the folders settled piled walks onto the workers that an import into the set needs.
    // A later request replaces the one waiting; a count of sets no longer shown is stopped, its total dropped.
    std::shared_ptr<std::atomic<bool>> runningCountStopped_;
    std::optional<QStringList> waitingCount_;
    int objectSelectionMask_ = 0;
    bool descriptionDidChange_ = false;
};
