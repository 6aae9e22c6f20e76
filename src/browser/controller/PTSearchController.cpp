/*
 * Runs the toolbar search. Typing restarts a single-shot timer; the pause runs performSearch,
 * which waits for the sidebar to save inspected edits, splits the text into normalised terms and
 * fetches matching item IDs on a background queue that runs one operation at a time. Results come
 * back on the main queue and are kept only when the generation counter still holds the value taken
 * for that fetch; every cancel, clear and new search raises it. The last result IDs narrow the
 * next search while it keeps every earlier term, and are forgotten when the scope changes, a term
 * is dropped, or a save inserts objects or touches a searched attribute.
 */
#include "browser/controller/PTSearchController.h"

#include "browser/PTBrowserShell.h"
#include "browser/PTBrowserSidebar.h"
#include "browser/controller/PTSearchGridController.h"
#include "browser/views/PTToolbarSearchField.h"
#include "foundation/StringAdditions.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

#include <algorithm>

using pt::store::ObjectID;
using pt::store::Predicate;

namespace {

// Parsed once; each search substitutes its terms.
const Predicate& searchTemplate()
{
    // Each term gets its own copy of this predicate, with $term replaced; an item matches a term
    // when any one of the three attributes contains it.
    static const Predicate predicate = *Predicate::parse(QStringLiteral(
        "nameNormalized CONTAINS[cd] $term OR             tagsStringNormalized CONTAINS[cd] $term OR             "
        "informativeTextNormalized CONTAINS[cd] $term"));
    return predicate;
}

// The attributes the template reads.
const QString SearchedAttributes[] = {QStringLiteral("nameNormalized"), QStringLiteral("tagsStringNormalized"),
                                      QStringLiteral("informativeTextNormalized")};

QVector<ObjectID> idsOf(const QSet<ObjectID>& ids)
{
    // The order of a set is arbitrary, so the list comes out in no particular order; it is used
    // only for membership tests.
    return QVector<ObjectID>(ids.begin(), ids.end());
}

} // namespace

PTSearchController::PTSearchController(PTToolbarSearchField* searchField, PTSearchGridController* gridController,
                                       QObject* parent)
    : QObject(parent)
    , searchField_(searchField)
    , gridController_(gridController)
    , scopeMenu_(new QMenu(searchField))
    , scopeGroup_(new QActionGroup(this))
    , toggleMenuItem_(new QAction(this))
    , searchQueue_(QStringLiteral("PTSearchController"))
{
    // One operation at a time keeps fetches in order, and lets cancelAllOperations drop those
    // still queued.
    searchQueue_.setMaxConcurrentOperationCount(1);
    connect(searchField, &QLineEdit::textChanged, this, &PTSearchController::controlTextDidChange);
    connect(searchField, &PTToolbarSearchField::cancelOperation, this,
            [this] { cancelSearchByResigningFirstResponse(true, searchField_); });
    gridController_->setSearchController(this);

    pt::Defaults& defaults = pt::Defaults::standard();
    // Any stored value other than CurrentSelection counts as AllSets, and in that case AllSets is
    // written back, so the default always holds one of the two scopes.
    selectionType_ = defaults.integerForKey(SelectionTypeKey) == CurrentSelection ? CurrentSelection : AllSets;
    if (selectionType_ == AllSets)
        defaults.set(SelectionTypeKey, qint64(AllSets));

    scopeMenu_->setObjectName(QStringLiteral("searchScopeMenu"));
    // Each scope becomes a checkable action in one group, with its tag as the action's data.
    // Elsewhere a tag is used as an index into the group's actions, which keeps them in the order
    // they are added here.
    const auto addScope = [&](const QString& title, qint64 tag) {
        QAction* item = scopeMenu_->addAction(title);
        item->setData(tag);
        item->setCheckable(true);
        scopeGroup_->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { selectTag(item); });
    };
    addScope(tr("All Sets"), AllSets);
    scopeMenu_->addSeparator();
    addScope(tr("Current Selection"), CurrentSelection);
    searchField->setSearchMenuTemplate(scopeMenu_);

    // Ctrl+Shift+F switches between the two scopes through toggleSender.
    toggleMenuItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(toggleMenuItem_, &QAction::triggered, this, &PTSearchController::toggleSender);
    if (const auto shell = PTBrowserShell::installed())
        shell->addActionAfterFind(toggleMenuItem_);

    // Each edit restarts the timer, so a search runs only after TypingPauseMs without typing.
    timer_.setSingleShot(true);
    timer_.setInterval(TypingPauseMs);
    connect(&timer_, &QTimer::timeout, this, &PTSearchController::performSearch);

    // Applies the stored scope: checks its action, sets the placeholder and names the toggle item.
    selectTag(scopeGroup_->actions().at(selectionType_));
    watchSaves();
}

PTSearchController::~PTSearchController()
{
    // Queued fetches are dropped. A fetch already running still posts its result, and the QPointer
    // check discards it once the controller is gone.
    ++generation_;
    searchQueue_.cancelAllOperations();
}

QString PTSearchController::term() const
{
    return searchField_ ? searchField_->text() : QString();
}

void PTSearchController::focus()
{
    if (!searchField_)
        return;
    if (QWidget* window = searchField_->window()) {
        window->raise();
        window->activateWindow();
    }
    searchField_->setFocus(Qt::ShortcutFocusReason);
}

void PTSearchController::cancel()
{
    if (searchField_ && searchField_->hasFocus())
        searchField_->clearFocus();
    clear();
}

// Stops the timer and anything in flight, and forgets the terms, the narrowing and the badge. With
// resign, the field is emptied while its signals are blocked, so no textChanged starts a new
// search; the notification posted tells listeners which kind of cancel this was.
void PTSearchController::cancelSearchByResigningFirstResponse(bool resign, QObject*)
{
    timer_.stop();
    ++generation_;
    searchQueue_.cancelAllOperations();
    filteredObjectIDs_.clear();
    currentTerms_.clear();
    canSearchForTerm_ = false;
    if (searchField_)
        searchField_->setBadgeTitle(QString());
    if (resign) {
        if (searchField_) {
            const QSignalBlocker blocker(searchField_);
            searchField_->clear();
        }
        pt::NotificationCenter::defaultCenter().post(DidCancelWithResigningNotification, this);
    } else {
        pt::NotificationCenter::defaultCenter().post(DidCancelWithoutResigningNotification, this);
    }
}

void PTSearchController::reperformSearch()
{
    // Without the narrowing, the fetch searches the whole store again, so items that began to
    // match since the last search are found too.
    filteredObjectIDs_.clear();
    performSearch();
}

void PTSearchController::toggleSender()
{
    selectTag(scopeGroup_->actions().at(selectionType_ == AllSets ? CurrentSelection : AllSets));
}

QSet<PTCollection*> PTSearchController::currentSelectedSets() const
{
    QSet<PTCollection*> sets;
    const auto sidebar = PTBrowserSidebar::installed();
    // Outside the Current Selection scope, or with no sidebar, the set stays empty, which
    // performSearchWithTerms reads as no limit by set.
    if (selectionType_ != CurrentSelection || !sidebar)
        return sets;
    for (pt::store::ManagedObject* object : sidebar->selectedGroupsAndCollections()) {
        // A selected group adds every set the group controller lists for it; a set reached twice
        // is kept once.
        if (PTCollection* set = PTCollection::from(object))
            sets.insert(set);
        else if (PTGroup* group = PTGroup::from(object))
            for (PTCollection* inner : PTGroupController::sharedController().collectionsForGroup(group))
                sets.insert(inner);
    }
    return sets;
}

void PTSearchController::controlTextDidChange()
{
    timer_.start();
}

void PTSearchController::performSearch()
{
    timer_.stop();
    // Spaces alone are no terms: they would show every item.
    canSearchForTerm_ = stringAdditions::trim(stringAdditions::normalizedString(term())).size() > 1;
    if (!canSearchForTerm_) {
        cancelSearchByResigningFirstResponse(false, this);
        return;
    }
    // The text is read now, so typing during the save does not change this search.
    const auto search = [self = QPointer<PTSearchController>(this), generation = ++generation_, text = term()] {
        // Dropped when a later search or a cancel came while the edits were being saved.
        if (self && self->generation_ == generation)
            self->performSearchWithTermString(text);
    };
    // The search runs from the sidebar's callback, after its edits are saved, or at once when
    // there is no sidebar.
    if (const auto sidebar = PTBrowserSidebar::installed())
        sidebar->saveInspectedItemEdits(search);
    else
        search();
}

void PTSearchController::performSearchWithTermString(const QString& string)
{
    QSet<QString> terms;
    // The text is split at each space: red  apple yields red, an empty piece and apple; duplicate
    // terms collapse in the set.
    for (const QString& piece : stringAdditions::componentsSeparatedByChars(string, " ")) {
        // Extra spaces leave empty pieces, which every item would match.
        const QString term = stringAdditions::trim(stringAdditions::normalizedString(piece));
        if (!term.isEmpty())
            terms.insert(term);
    }
    // Only a search that keeps every earlier term can look within the earlier results.
    if (!currentTerms_.isEmpty() && !terms.contains(currentTerms_))
        filteredObjectIDs_.clear();
    currentTerms_ = terms;
    // The results reach applyResults only after the generation check made in
    // performSearchWithTerms.
    performSearchWithTerms(terms, filteredObjectIDs_, currentSelectedSets(),
                           [this](const QSet<ObjectID>& ids) { applyResults(ids); });
}

void PTSearchController::performSearchWithTerms(const QSet<QString>& terms, const QSet<ObjectID>& narrowing,
                                                const QSet<PTCollection*>& sets, ResultHandler resultHandler)
{
    // A new fetch supersedes any that are still queued; one already running is dropped later by
    // the generation check.
    searchQueue_.cancelAllOperations();
    pt::store::ObjectContext* main = PTMainManagedObjectContext();
    if (!main)
        return;
    QVector<Predicate> parts;
    // A narrowed search looks only at the object IDs the last search found.
    if (!narrowing.isEmpty())
        parts << Predicate::in(QStringLiteral("SELF"), idsOf(narrowing));
    // Items outside every set are never results.
    static const Predicate inASet = *Predicate::parse(QStringLiteral("collection!=nil"));
    parts << inASet;
    for (const QString& term : terms)
        parts << searchTemplate().substitute({{QStringLiteral("term"), stringAdditions::trim(term)}});
    // The terms are ANDed together, so an item must match every term, each in any of the three
    // attributes.
    Predicate predicate = Predicate::andPredicate(parts);
    if (!sets.isEmpty()) {
        QVector<ObjectID> setIDs;
        for (PTCollection* set : sets)
            setIDs << set->objectID();
        // The set limit is ANDed around the whole predicate, so it applies along with every term.
        predicate = Predicate::andPredicate({Predicate::in(QStringLiteral("collection"), setIDs), predicate});
    }
    // Raised again here, so the value taken in performSearch only guarded the save callback; this
    // one guards the fetch.
    const quint64 generation = ++generation_;
    QPointer<PTSearchController> self(this);
    searchQueue_.addOperation([coordinator = main->sharedCoordinator(), predicate, generation, self,
                               handler = std::move(resultHandler)] {
        // The fetch runs off the main thread in its own confinement context over the shared
        // coordinator. Only object IDs are passed back, and applyResults looks them up again in
        // the main context.
        pt::store::ObjectContext context(pt::store::ObjectContext::Kind::Confinement, coordinator);
        // A failed fetch finds nothing.
        const QVector<ObjectID> found = context.fetchIDs({PTItem::EntityName, predicate}).valueOr({});
        const QSet<ObjectID> ids(found.begin(), found.end());
        pt::DispatchQueue::main().async([ids, generation, self, handler] {
            if (self && self->generation_ == generation)
                handler(ids);
        });
        // The context is reset after the result is posted; the posted closure holds IDs only.
        contextAdditions::resetAndBreakCycles(context);
    });
}

void PTSearchController::applyResults(const QSet<ObjectID>& ids)
{
    // Kept to narrow the next search.
    filteredObjectIDs_ = ids;
    QVector<PTItem*> items;
    items.reserve(ids.size());
    // The fetch read the store: items deleted here and not yet saved are still in it.
    if (pt::store::ObjectContext* main = PTMainManagedObjectContext())
        for (const ObjectID& id : ids)
            if (PTItem* item = PTItem::from(main->objectWithID(id)); item && !item->isDeleted())
                items << item;
    if (searchField_)
        searchField_->setBadgeTitle(QString::number(items.size()));
    // The items go to the grid in no particular order, since they come from a set.
    gridController_->setDataFromItemsArray(items);
}

void PTSearchController::selectTag(QAction* item)
{
    item->setChecked(true);
    // Results of the other scope are no set to search within.
    if (item->data().toLongLong() != selectionType_)
        filteredObjectIDs_.clear();
    selectionType_ = item->data().toLongLong();
    updatePlaceholder();
    pt::Defaults::standard().set(SelectionTypeKey, selectionType_);
    // A scope change reruns a search at once when the field holds a searchable term.
    if (canSearchForTerm_)
        performSearch();
}

void PTSearchController::updatePlaceholder()
{
    if (searchField_)
        searchField_->setPlaceholderText(tr("Search Pictern"));
    toggleMenuItem_->setText(selectionType_ == CurrentSelection ? tr("Find in All Sets")
                                                                : tr("Find in Current Selection"));
}

void PTSearchController::clear()
{
    // Nothing happens while the field has focus, so the text being typed stays. The notification
    // is posted only when a search was live.
    if (!searchField_ || searchField_->hasFocus())
        return;
    const bool wasSearching = canSearchForTerm_;
    timer_.stop();
    ++generation_;
    canSearchForTerm_ = false;
    filteredObjectIDs_.clear();
    currentTerms_.clear();
    {
        const QSignalBlocker blocker(searchField_);
        searchField_->clear();
    }
    searchField_->setBadgeTitle(QString());
    if (wasSearching)
        pt::NotificationCenter::defaultCenter().post(DidClearNotification, this);
}

void PTSearchController::watchSaves()
{
    // Narrowing by the last results would miss items saved since, or given a searched text since: the main
    // context's own saves, and those of workers that it merges.
    pt::store::ObjectContext* main = PTMainManagedObjectContext();
    if (!main)
        return;
    // A save that inserts objects, or updates any object in one of the searched attributes, clears
    // the narrowing; a save that only changes other attributes keeps it. The clearing is posted to
    // the main queue, where filteredObjectIDs_ is read, and the QPointer makes it a no-op once the
    // controller is gone.
    const auto forgetResults = [self = QPointer<PTSearchController>(this)](const pt::store::DidSave& saved) {
        const auto searched = [](const QSet<QString>& keys) {
            return std::any_of(std::begin(SearchedAttributes), std::end(SearchedAttributes),
                               [&keys](const QString& key) { return keys.contains(key); });
        };
        if (saved.inserted.isEmpty() && std::none_of(saved.updated.cbegin(), saved.updated.cend(), searched))
            return;
        pt::DispatchQueue::main().async([self] {
            if (self)
                self->filteredObjectIDs_.clear();
        });
    };
    // Saves and merges run the same check; the returned tokens are kept in members for the
    // controller's lifetime.
    saveToken_ = main->onDidSave(forgetResults);
    mergeToken_ = main->onDidMerge(forgetResults);
}
