/*
 * Drives the scripting adaptor over the session bus the way an outside program would. The fixture
 * registers the adaptor under kPath, swaps in a fake import presenter and an SVG-and-folders
 * validation, and sends each call from a second connection while spinning the main queue until the
 * reply arrives. The tests check the lists and lookups of sets and groups, the named errors for
 * bad calls, and how Import remembers a chosen set per application name and merges repeated calls
 * into one sheet. They also check how plug-in options persist in the defaults, and that the live
 * introspection matches the shipped interface description.
 */
#include "transfer/import/PTAddIconsPresenter.h"
#include "app/scripting/PTScriptableImportCommand.h"
#include "app/scripting/PTScriptablePlugin.h"
#include "app/scripting/PTScriptablePluginSketch.h"
#include "app/scripting/PTScriptingAdaptor.h"

#include "AppTestLibrary.h"
#include "TestSupport.h"

#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTImportValidation.h"
#include "platform/runtime/Defaults.h"
#include "transfer/import/PTAddCollectionSheetController.h"
#include "transfer/import/PTAddIconsSheetPresenter.h"
#include "transfer/import/PTSheetBrowseView.h"
#include "ui/controls/PTToolbarSegmentedControl.h"

#include <QApplication>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The object path the adaptor is served at; call() and the introspection test both address it.
const QString kPath = QStringLiteral("/com/pictern/test/Scripting");

// Records what the sheet was asked to show and answers as the test says.
struct FakePresenter : PTAddIconsPresenter {
    // One record per presentImport call, in call order, so tests can index earlier imports.
    struct Presentation {
        QList<QUrl> files;
        PTCollection* preselected = nullptr;
        QString application;
    };
    QList<Presentation> presented;
    // Passed unchanged to the finished callback of every import; tests set it to a set, a group or
    // null.
    pt::store::ManagedObject* answer = nullptr;

    void presentNewCollection(PTCollection*) override {}
    // Records the request and finishes at once, so the D-Bus Import call completes without any
    // sheet on screen.
    void presentImport(const QList<QUrl>& files, PTCollection* preselected, const QString& application,
                       Finished finished) override
    {
        presented.append({files, preselected, application});
        finished(answer);
    }
};

// Takes SVG files and plain folders, as the importer would.
struct SvgAndFolders : PTImportValidation {
    // Keeps a path when it is an existing directory or ends in .svg. The suffix check needs no
    // file on disk, and a path such as /etc/passwd fails both tests.
    QStringList validateURLStrings(const QStringList& paths, quint64) const override
    {
        QStringList kept;
        for (const QString& path : paths)
            if (QFileInfo(path).isDir() || path.endsWith(QLatin1String(".svg")))
                kept << path;
        return kept;
    }
    // Only the SVG item type passes; any other type gets a reason string.
    std::optional<QString> invalidIconReason(int, qint64, const QString&, qint64 itemType) const override
    {
        return itemType == PTItem::SVG ? std::nullopt : std::optional<QString>(QStringLiteral("not an SVG document"));
    }
};

// The adaptor served on the session bus; calls come over a second connection, as another program's would.
struct ScriptingTest : ::testing::Test {
    QObject object;
    // Constructed on object, which SetUp registers with ExportAdaptors, so its methods appear at
    // kPath on this process's own session connection.
    PTScriptingAdaptor* adaptor = new PTScriptingAdaptor(&object, QDBusConnection::sessionBus());
    // Qt hands back the already open connection when the name "caller" is reused, so every test
    // shares one caller connection.
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();

    void SetUp() override
    {
        AppTestLibrary::shared();
        ASSERT_TRUE(QDBusConnection::sessionBus().registerObject(kPath, &object, QDBusConnection::ExportAdaptors));
        // Until marked ready the adaptor answers every call with NotReadyError, as the refusal
        // test shows.
        adaptor->setReady(true);
        // Import goes through whatever presenter is installed; TearDown installs null again so no
        // test's presenter carries into the next.
        PTAddIconsPresenter::install(presenter);
        PTImportValidation::install(std::make_shared<SvgAndFolders>());
        // Starts each test with no remembered sets, since several tests assert the key stays
        // unset.
        pt::Defaults::standard().remove(PTScriptableImportCommand::ApplicationCollectionsKey);
    }
    void TearDown() override
    {
        // Unregistering lets the next test's SetUp register kPath again; registering an occupied
        // path would fail its ASSERT.
        QDBusConnection::sessionBus().unregisterObject(kPath);
        PTAddIconsPresenter::install(nullptr);
        PTImportValidation::install(nullptr);
    }

    QDBusMessage call(const QString& method, const QVariantList& arguments = {})
    {
        // The destination is the unique name of this process's session connection, where the
        // adaptor is registered; the message itself goes out over caller.
        QDBusMessage message = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), kPath,
                                                              PTScriptingAdaptor::Interface, method);
        message.setArguments(arguments);
        // The call is sent asynchronously and the main queue is spun, since the adaptor answers on
        // this same thread: a blocking call would leave no loop running to serve it.
        QDBusPendingCallWatcher watcher(caller.asyncCall(message));
        // An answer that goes through the import validation took over five seconds on a busy machine.
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return watcher.isFinished(); })) << method.toStdString();
        return watcher.reply();
    }
    template <typename T>
    T answer(const QString& method, const QVariantList& arguments = {})
    {
        // Any reply other than a normal one, such as an error, is recorded as a failure together
        // with its error message.
        const QDBusMessage reply = call(method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << " "
                                                           << reply.errorMessage().toStdString();
        // An empty argument list yields a default T. Otherwise qdbus_cast demarshals the first
        // argument, which also covers the adaptor's structured types such as lists of Entry.
        return reply.arguments().isEmpty() ? T() : qdbus_cast<T>(reply.arguments().first());
    }
};

// Keeps the entries' order, so comparisons with it check order as well as membership.
QStringList urisOf(const QList<PTScriptingAdaptor::Entry>& entries)
{
    QStringList uris;
    for (const auto& entry : entries)
        uris.append(entry.uri);
    return uris;
}

void save()
{
    // Waits until the completion has run, whatever error it was given; the wait's own result is
    // not checked.
    bool saved = false;
    PTSaveManagedObjectContextWithCompletion([&saved](const pt::Error&) { saved = true; });
    pt::test::runMainQueueUntil([&saved] { return saved; });
}

} // namespace

TEST_F(ScriptingTest, ListsFollowTheControllersAndTheGroupTree)
{
    // Top stays at the top level, Inner goes into Outer, and Deep into Nested inside Outer, giving
    // two levels of groups to walk.
    PTCollection* top = AppTestLibrary::shared().addSet(QStringLiteral("Top"), {});
    PTCollection* inner = AppTestLibrary::shared().addSet(QStringLiteral("Inner"), {});
    PTCollection* deep = AppTestLibrary::shared().addSet(QStringLiteral("Deep"), {});
    PTGroupController& groups = PTGroupController::sharedController();
    PTGroup* outer = groups.createGroupWithName(QStringLiteral("Outer"), nullptr);
    ASSERT_TRUE(groups.moveObject(inner, outer, 0));
    PTGroup* nested = groups.createGroupWithName(QStringLiteral("Nested"), outer);
    ASSERT_TRUE(groups.moveObject(deep, nested, 0));
    save();

    QStringList expected;
    // Collections must list exactly the controller's sets, in the controller's order.
    for (PTCollection* collection : PTCollectionController::sharedController().collections())
        expected.append(collection->objectID().uriString());
    EXPECT_EQ(urisOf(answer<QList<PTScriptingAdaptor::Entry>>(QStringLiteral("Collections"))), expected);
    const QStringList allGroups = urisOf(answer<QList<PTScriptingAdaptor::Entry>>(QStringLiteral("Groups")));
    EXPECT_TRUE(allGroups.contains(outer->objectID().uriString()));
    EXPECT_TRUE(allGroups.contains(nested->objectID().uriString()));

    const QString outerURI = outer->objectID().uriString();
    // Outer's direct children are Inner as a collection first, then Nested as a group. Deep is one
    // level further down and not among them.
    const auto children = answer<QList<PTScriptingAdaptor::Child>>(QStringLiteral("GroupChildren"), {outerURI});
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].kind, QStringLiteral("collection"));
    EXPECT_EQ(children[0].entry.name, QStringLiteral("Inner"));
    EXPECT_EQ(children[1].kind, QStringLiteral("group"));
    EXPECT_EQ(children[1].entry.uri, nested->objectID().uriString());
    EXPECT_EQ(urisOf(answer<QList<PTScriptingAdaptor::Entry>>(QStringLiteral("GroupGroups"), {outerURI})),
              QStringList{nested->objectID().uriString()});
    // Sets at any depth, where children are only the direct ones.
    EXPECT_EQ(urisOf(answer<QList<PTScriptingAdaptor::Entry>>(QStringLiteral("GroupCollections"), {outerURI})),
              (QStringList{inner->objectID().uriString(), deep->objectID().uriString()}));

    // A top-level group has no parent, answered as an empty string rather than an error.
    EXPECT_EQ(answer<QString>(QStringLiteral("ParentGroup"), {outerURI}), QString());
    EXPECT_EQ(answer<QString>(QStringLiteral("ParentGroup"), {deep->objectID().uriString()}),
              nested->objectID().uriString());
    const auto object = answer<PTScriptingAdaptor::Child>(QStringLiteral("Object"), {top->objectID().uriString()});
    EXPECT_EQ(object.kind, QStringLiteral("collection"));
    EXPECT_EQ(object.entry.name, QStringLiteral("Top"));
    // Object reports the kind, name and sort value of a set.
    EXPECT_EQ(object.entry.sort, top->sort());
}

// Bad calls, each refused whole with its error: nothing presented and no remembered set written.
TEST_F(ScriptingTest, BadCallsAreRefusedWithNamedErrors)
{
    // Gone keeps one item, a, whose URI is taken before the set is deleted and saved, so goneURI
    // names a deleted object.
    PTCollection* gone = AppTestLibrary::shared().addSet(QStringLiteral("Gone"), {QStringLiteral("a")});
    const QString goneURI = gone->objectID().uriString();
    const QString itemURI = gone->sortedItems().first()->objectID().uriString();
    PTCollection* kept = AppTestLibrary::shared().addSet(QStringLiteral("Kept"), {});
    const QString keptURI = kept->objectID().uriString();
    PTMainManagedObjectContext()->deleteObject(gone);
    save();
    QTemporaryDir temp;
    QFile(temp.filePath(QStringLiteral("icon.svg"))).open(QIODevice::WriteOnly);
    const QString file = temp.filePath(QStringLiteral("icon.svg"));
    QString otherStore = keptURI;
    // The eight characters right after "//" are overwritten, giving a URI of the same form as
    // keptURI that the adaptor resolves to no object.
    otherStore.replace(otherStore.indexOf(QLatin1String("//")) + 2, 8, QStringLiteral("00000000"));

    struct Case {
        QString method;
        QVariantList arguments;
        QString error;
    };
    // Covers malformed, deleted and altered URIs, an item where a set or group is wanted, a set
    // where a group is wanted, and unknown and empty plug-in identifiers. For Import it covers an
    // empty list, a relative path, a missing file, a file URL with a host, a web URL, and 10001
    // files. It also covers a 5001-character path, a 257-character or multi-line application name,
    // and lists where one bad path spoils an otherwise good call.
    const QList<Case> cases = {
        {QStringLiteral("Object"), {QStringLiteral("nonsense")}, PTScriptingAdaptor::NoSuchObjectError},
        {QStringLiteral("Object"), {goneURI}, PTScriptingAdaptor::NoSuchObjectError},
        {QStringLiteral("Object"), {otherStore}, PTScriptingAdaptor::NoSuchObjectError},
        {QStringLiteral("Object"), {itemURI}, PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("GroupChildren"), {keptURI}, PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("GroupCollections"), {keptURI}, PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("ParentGroup"), {goneURI}, PTScriptingAdaptor::NoSuchObjectError},
        {QStringLiteral("Plugin"), {QStringLiteral("com.example.none")}, PTScriptingAdaptor::NoSuchPluginError},
        {QStringLiteral("PluginOptions"), {QStringLiteral("")}, PTScriptingAdaptor::NoSuchPluginError},
        {QStringLiteral("Import"), {QStringList(), QString()}, PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{QStringLiteral("icon.svg")}, QString()},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{file + QStringLiteral(".missing")}, QString()},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{QStringLiteral("file://elsewhere") + file}, QString()},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{QStringLiteral("http://example.com/a.svg")}, QString()},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList(10001, file), QString()}, PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{QLatin1Char('/') + QString(5000, QLatin1Char('a'))}, QString()},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{file}, QString(257, QLatin1Char('x'))},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{file}, QStringLiteral("Evil\nApp")},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{file, QStringLiteral("relative.svg")}, QStringLiteral("App")},
         PTScriptingAdaptor::InvalidArgumentError},
        {QStringLiteral("Import"), {QStringList{file, QStringLiteral("/etc/passwd")}, QString()},
         PTScriptingAdaptor::InvalidArgumentError},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = call(c.method, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.method.toStdString();
        // The first argument is added to the failure message so a failing case can be told apart
        // from others of the same method.
        EXPECT_EQ(reply.errorName(), c.error) << c.method.toStdString() << " " << c.arguments.first().toString().toStdString();
    }
    // None of the refused imports reached the presenter or wrote a remembered set.
    EXPECT_TRUE(presenter->presented.isEmpty());
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(PTScriptableImportCommand::ApplicationCollectionsKey).isValid());
    // The refusal message is UnimportableFileMessage filled in with the path that was refused.
    EXPECT_EQ(call(QStringLiteral("Import"), {QStringList{QStringLiteral("/etc/passwd")}, QString()}).errorMessage(),
              PTScriptingAdaptor::UnimportableFileMessage.arg(QStringLiteral("/etc/passwd")))
        << "the reason names the file";
    // A path of 10 MB is named by its start and its end, in a reply of a readable size.
    const QString huge = QStringLiteral("/nowhere/") + QString(10 * 1024 * 1024, QLatin1Char('a')) + QStringLiteral("/icon.svg");
    // With a path of over ten million characters the message stays under 300 characters, yet shows
    // the quoted start "/nowhere/aaa and end aaa/icon.svg". The path is therefore cut in the
    // middle.
    const QString refusal = call(QStringLiteral("Import"), {QStringList{huge}, QString()}).errorMessage();
    EXPECT_LT(refusal.size(), 300);
    EXPECT_TRUE(refusal.contains(QStringLiteral("\"/nowhere/aaa")) && refusal.contains(QStringLiteral("aaa/icon.svg\"")))
        << refusal.left(300).toStdString();

    // While not ready, even the plain Collections list and a valid Import are refused with
    // NotReadyError.
    adaptor->setReady(false);
    EXPECT_EQ(call(QStringLiteral("Collections")).errorName(), PTScriptingAdaptor::NotReadyError);
    EXPECT_EQ(call(QStringLiteral("Import"), {QStringList{file}, QString()}).errorName(),
              PTScriptingAdaptor::NotReadyError);
    adaptor->setReady(true);
    // With readiness back but no presenter installed, Import still answers NotReadyError; TearDown
    // installs null anyway.
    PTAddIconsPresenter::install(nullptr);
    EXPECT_EQ(call(QStringLiteral("Import"), {QStringList{file}, QString()}).errorName(),
              PTScriptingAdaptor::NotReadyError);
}

TEST_F(ScriptingTest, ImportsRememberTheSetPerApplication)
{
    QTemporaryDir temp;
    const QString file = temp.filePath(QStringLiteral("icon.svg"));
    // An empty file is enough: the installed validation goes by the .svg suffix, and the fake
    // presenter never reads it.
    QFile(file).open(QIODevice::WriteOnly);
    PTCollection* target = AppTestLibrary::shared().addSet(QStringLiteral("Target"), {});
    const auto import = [&](const QString& application) {
        // The file is passed as a file URL string; the presenter receives it back as a QUrl equal
        // to QUrl::fromLocalFile of the path.
        const QDBusMessage reply = call(QStringLiteral("Import"), {QStringList{QUrl::fromLocalFile(file).toString()},
                                                                   application});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    };

    // Without a name the remembered sets are never touched.
    presenter->answer = target;
    import(QString());
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(PTScriptableImportCommand::ApplicationCollectionsKey).isValid());

    import(QStringLiteral("TestApp"));
    import(QStringLiteral("TestApp"));
    // There are three presentations: the nameless import, then two for TestApp. The first TestApp
    // import had nothing to preselect; its answer, target, was remembered and preselected the
    // second time.
    ASSERT_EQ(presenter->presented.size(), 3);
    EXPECT_EQ(presenter->presented[1].preselected, nullptr);
    EXPECT_EQ(presenter->presented[1].application, QStringLiteral("TestApp"));
    EXPECT_EQ(presenter->presented[2].preselected, target);
    EXPECT_EQ(presenter->presented[2].files, QList<QUrl>{QUrl::fromLocalFile(file)});

    // A group as the target is not remembered; a deleted remembered set preselects nothing.
    PTGroup* group = PTGroupController::sharedController().createGroupWithName(QStringLiteral("G"), nullptr);
    // A group answered for OtherApp leaves no entry under that name in the remembered dictionary.
    presenter->answer = group;
    import(QStringLiteral("OtherApp"));
    EXPECT_FALSE(pt::Defaults::standard()
                     .dictionaryForKey(PTScriptableImportCommand::ApplicationCollectionsKey)
                     .contains(QStringLiteral("OtherApp")));
    // Once target is deleted and saved, TestApp's remembered set no longer exists, and the next
    // import preselects null.
    PTMainManagedObjectContext()->deleteObject(target);
    save();
    presenter->answer = nullptr;
    import(QStringLiteral("TestApp"));
    EXPECT_EQ(presenter->presented.last().preselected, nullptr);
}

// The add-icons sheets on screen.
QList<QWidget*> visibleImportSheets()
{
    QList<QWidget*> sheets;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Sheets are recognised by the accessible name PTAddCollectionSheetController::Title;
        // hidden ones are skipped.
        if (window->isVisible() && window->accessibleName() == PTAddCollectionSheetController::Title)
            sheets << window;
    }
    return sheets;
}

// A script looping over Import piles up no windows: its calls made while its sheet is up add their files to it.
// Another caller's files wait for a sheet of their own.
TEST_F(ScriptingTest, ImportsWhileTheSheetIsUpJoinTheOneSheet)
{
    // The real sheet presenter replaces the fake one for this test only; TearDown installs null
    // afterwards.
    PTAddIconsPresenter::install(std::make_shared<PTAddIconsSheetPresenter>());
    QTemporaryDir temp;
    QList<QUrl> files;
    for (const char* name : {"a.svg", "b.svg", "c.svg"}) {
        QFile file(temp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>)");
        files << QUrl::fromLocalFile(file.fileName());
    }
    const auto import = [&](const QList<QUrl>& urls, const QString& application) {
        QStringList paths;
        for (const QUrl& url : urls)
            paths << url.toLocalFile();
        const QDBusMessage reply = call(QStringLiteral("Import"), {paths, application});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    };
    // The files a sheet holds are read from its browse view.
    const auto heldFiles = [](QWidget* sheet) { return sheet->findChild<PTSheetBrowseView*>()->paths(); };
    const auto cancel = [](QWidget* sheet) {
        // Held in a QPointer because cancelling may delete the sheet; the wait ends when it is
        // gone or hidden.
        const QPointer<QWidget> cancelled(sheet);
        for (auto* control : sheet->findChildren<PTToolbarSegmentedControl*>()) {
            if (control->accessibleName() == QStringLiteral("Cancel"))
                control->performClick();
        }
        return pt::test::runMainQueueUntil([cancelled] { return !cancelled || !cancelled->isVisible(); });
    };

    import({files[0]}, QStringLiteral("AppOne"));
    import({files[1], files[0]}, QStringLiteral("AppOne"));
    import({files[2]}, QStringLiteral("AppTwo"));
    // Each Import reply arrived while the sheet was still open. AppOne's second call added only b,
    // as a was already held, so the one sheet holds a then b, and AppTwo's c is kept for later.
    QList<QWidget*> sheets = visibleImportSheets();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(heldFiles(sheets.first()), files.mid(0, 2));

    // Once the sheet has gone, the waiting call has its sheet, with its own files only.
    ASSERT_TRUE(cancel(sheets.first()));
    // The waiting call's sheet comes up on the main queue after the first one is cancelled, so the
    // test waits for it rather than checking at once.
    ASSERT_TRUE(pt::test::runMainQueueUntil([] { return visibleImportSheets().size() == 1; }));
    sheets = visibleImportSheets();
    EXPECT_EQ(heldFiles(sheets.first()), QList<QUrl>{files[2]});
    EXPECT_TRUE(cancel(sheets.first()));
    EXPECT_TRUE(visibleImportSheets().isEmpty());
}

namespace {

// A plug-in whose defaults grew a key since options were stored.
struct GrownPlugin : PTScriptablePlugin {
    // The identifier is the one the stored options below are keyed by.
    GrownPlugin() { setIdentifier(QStringLiteral("com.pictern.test.grown")); }
    QVariantMap defaultOptionValues() const override
    {
        // "added" is the key the stored options lack.
        return {{QStringLiteral("format"), 1}, {QStringLiteral("added"), QStringLiteral("new")}};
    }
};

} // namespace

TEST(ScriptablePluginTest, OptionsPersistAcrossRegistriesWithTheirTypes)
{
    // Plug-ins are registered, stored option values are cleared and cached instances are
    // discarded, so the sketch starts from its defaults.
    PTScriptablePlugin::registerAll();
    pt::Defaults::standard().remove(PTScriptablePlugin::OptionValuesKey);
    PTScriptablePlugin::discardInstances();
    PTScriptablePlugin* sketch = PTScriptablePlugin::pluginForIdentifier(PTScriptablePluginSketch::Identifier);
    ASSERT_TRUE(sketch);
    // A second lookup returns the same instance until discardInstances is called.
    EXPECT_EQ(sketch, PTScriptablePlugin::pluginForIdentifier(PTScriptablePluginSketch::Identifier));
    EXPECT_EQ(QJsonDocument::fromJson(sketch->JSONEncodedOptions().toUtf8()).object(),
              QJsonObject({{QStringLiteral("format"), 1}}));
    // The JSON text is indented, so it spans several lines.
    EXPECT_TRUE(sketch->JSONEncodedOptions().contains(QLatin1Char('\n')));
    EXPECT_FALSE(PTScriptablePlugin::registeredIdentifiers().isEmpty());
    EXPECT_EQ(PTScriptablePlugin::pluginForIdentifier(QStringLiteral("com.example.none")), nullptr);

    // A stored value hides the default, keeps its type, and survives a new registry.
    sketch->setOptionValue(QStringLiteral("format"), 2);
    // Discarding the instances forces a fresh sketch that must read format back from the defaults,
    // as an int rather than some other numeric type.
    PTScriptablePlugin::discardInstances();
    sketch = PTScriptablePlugin::pluginForIdentifier(PTScriptablePluginSketch::Identifier);
    EXPECT_EQ(sketch->options().value(QStringLiteral("format")).typeId(), QMetaType::Int);
    EXPECT_EQ(sketch->options().value(QStringLiteral("format")).toInt(), 2);

    // Options stored before a default was added gain it.
    pt::Defaults::standard().set(PTScriptablePlugin::OptionValuesKey,
                                 QVariantMap{{QStringLiteral("com.pictern.test.grown"),
                                              QVariantMap{{QStringLiteral("format"), 5}}}});
    // The registered factory builds the grown plug-in on first lookup, which merges the stored
    // format of 5 with the default added of "new".
    PTScriptablePlugin::registerClass(QStringLiteral("com.pictern.test.grown"),
                                      [] { return std::make_unique<GrownPlugin>(); });
    PTScriptablePlugin* grown = PTScriptablePlugin::pluginForIdentifier(QStringLiteral("com.pictern.test.grown"));
    EXPECT_EQ(grown->options(), (QVariantMap{{QStringLiteral("format"), 5}, {QStringLiteral("added"), QStringLiteral("new")}}));
    // Setting an invalid QVariant drops the key from this instance's options; the default of 1 is
    // not put back.
    sketch->setOptionValue(QStringLiteral("format"), QVariant());
    EXPECT_FALSE(sketch->options().contains(QStringLiteral("format")));
    PTScriptablePlugin::discardInstances();
    // Stored option values are removed so other tests see only defaults.
    pt::Defaults::standard().remove(PTScriptablePlugin::OptionValuesKey);
}

namespace {

// Methods and their argument signatures, read from introspection XML: the arguments in, in order, then those out;
// annotations are left out.
QStringList signaturesOf(const QString& xml)
{
    QStringList signatures;
    QXmlStreamReader reader(xml);
    // True only between the start and end of the interface element named
    // PTScriptingAdaptor::Interface, so methods of other interfaces, such as the standard ones,
    // are skipped.
    bool inside = false;
    QString current;
    QString out;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("interface"))
            inside = reader.attributes().value(QStringLiteral("name")) == PTScriptingAdaptor::Interface;
        else if (inside && reader.isStartElement() && reader.name() == QLatin1String("method"))
            current = reader.attributes().value(QStringLiteral("name")).toString();
        else if (inside && reader.isStartElement() && reader.name() == QLatin1String("arg")) {
            // An arg without a direction counts as in, the D-Bus default for method arguments.
            // In-types are appended to the method name as they come and out-types are gathered
            // apart, so a method M with an s in and an as out becomes "M in:s out:as".
            const bool isOut = reader.attributes().value(QStringLiteral("direction")) == QLatin1String("out");
            (isOut ? out : current) += (isOut ? QStringLiteral(" out:") : QStringLiteral(" in:")) +
                                       reader.attributes().value(QStringLiteral("type")).toString();
        } else if (inside && reader.isEndElement() && reader.name() == QLatin1String("method")) {
            // The finished signature is stored and out cleared; current is replaced at the next
            // method start.
            signatures.append(current + out);
            out.clear();
        }
        else if (reader.isEndElement() && reader.name() == QLatin1String("interface"))
            inside = false;
    }
    // Sorting makes the comparison independent of the order methods appear in either document.
    signatures.sort();
    return signatures;
}

} // namespace

TEST_F(ScriptingTest, LiveIntrospectionMatchesTheShippedDescription)
{
    // The interface description shipped with the sources, read from the source tree.
    QFile shipped(QStringLiteral(PICTERN_SOURCE_DIR "/resources/dbus/com.pictern.Pictern.Scripting.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QDBusMessage message = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), kPath,
                                                          QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                          QStringLiteral("Introspect"));
    // Introspect goes through caller asynchronously, for the same reason as in call().
    QDBusPendingCallWatcher watcher(caller.asyncCall(message));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return watcher.isFinished(); }));
    const QString live = watcher.reply().arguments().value(0).toString();
    const QStringList expected = signaturesOf(QString::fromUtf8(shipped.readAll()));
    // The shipped description must hold 11 methods, so adding or removing one changes both the XML
    // and this count.
    EXPECT_EQ(expected.size(), 11);
    EXPECT_EQ(signaturesOf(live), expected);
}
