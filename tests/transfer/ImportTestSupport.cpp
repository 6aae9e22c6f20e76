/*
 * Support for import tests: the fixture installs a fake shell around each test, builds source
 * files in a temporary folder, runs an import until its completion handler fires and then saves,
 * and runs programs as children under a time limit. Two free functions grab a widget's picture and
 * sample a control's face and ink colours from a window picture.
 */
#include "ImportTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

namespace pt::test {

void ImportTest::SetUp()
{
    LibraryTest::SetUp();
    PTLibraryShell::install(shell);
}

void ImportTest::TearDown()
{
    importer.reset();
    PTLibraryShell::install(nullptr);
    LibraryTest::TearDown();
}

PTImporter2::Result ImportTest::importAndWait(store::ManagedObject* target, const QStringList& paths,
                                              PTImportOptions options, std::function<void(qint64)> progress)
{
    PTImporter2::Result result;
    bool done = false;
    importer = PTImporter2::create(target, paths, options);
    // The handler writes these locals by reference; runMainQueueUntil turns the main queue until
    // it has set done.
    importer->setCompletionHandler([&](const PTImporter2::Result& r) {
        result = r;
        done = true;
    });
    if (progress)
        importer->setProgressHandler(progress);
    importer->begin();
    EXPECT_TRUE(runMainQueueUntil([&] { return done; }));
    saveAndWait();
    return result;
}

PTGroup* ImportTest::makeGroup(const QString& name)
{
    PTGroup* group = PTGroup::insert(context());
    group->setName(name);
    return group;
}

QString ImportTest::source(const QString& relative, const QByteArray& bytes)
{
    const QString path = sources.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Empty bytes mean a copy of the theme icon. QFile::copy fails when the path already exists,
    // so each name can be made only once.
    if (bytes.isEmpty()) {
        EXPECT_TRUE(QFile::copy(themeIcon(), path)) << path.toStdString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    return path;
}

QStringList ImportTest::filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and System take in dot files, links and pipes too; sorting makes two listings
    // comparable.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

bool ImportTest::runKillableChild(const QString& program, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QTemporaryDir temporary;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child's TMPDIR is a folder that is removed when this returns, so what a killed child
    // leaves there never reaches the shared temporary folder.
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    EXPECT_TRUE(child.waitForStarted());
    EXPECT_TRUE(child.waitForFinished(HangMs));
    const bool done = child.readAllStandardOutput().trimmed() == "done";
    // A child that printed "done" must have exited normally; one that did not must have crashed,
    // so a plain nonzero exit fails either way.
    EXPECT_EQ(child.exitStatus(), done ? QProcess::NormalExit : QProcess::CrashExit) << "exit code " << child.exitCode();
    return done;
}

bool ImportTest::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash or a nonzero exit code all give false.
    return process.waitForFinished(pt::test::HangMs) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString ImportTest::writePng(const QString& path, QSize size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace pt::test

#include <QWidget>

namespace pt::test {

QImage writeScreenshot(QWidget* widget, const QString& name)
{
    if (!writeScreenshot(widget->grab().toImage(), name))
        return {};
    return QImage(QDir(QStringLiteral(PICTERN_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png")));
}

ControlLook controlLook(const QImage& windowPicture, const QWidget* control)
{
    const qreal ratio = windowPicture.devicePixelRatio();
    // The area is in picture pixels: at ratio 2, a 100x30 control at (10,20) becomes a 200x60
    // rectangle at (20,40).
    const QRect area(control->mapTo(control->window(), QPoint(0, 0)) * ratio, control->size() * ratio);
    ControlLook look{windowPicture.pixelColor(area.left() + int(3 * ratio), area.center().y()), {}};
    int contrast = -1;
    // Only the middle half is scanned: for that rectangle, rows 55 to 83.
    for (int y = area.top() + area.height() / 4; y < area.bottom() - area.height() / 4; ++y)
        for (int x = area.left() + area.width() / 4; x < area.right() - area.width() / 4; ++x) {
            const QColor pixel = windowPicture.pixelColor(x, y);
            // With contrast starting at -1, the first pixel is always taken and later ties keep
            // the earlier one. An empty scan leaves ink as an invalid colour.
            if (std::abs(pixel.lightness() - look.face.lightness()) > contrast) {
                contrast = std::abs(pixel.lightness() - look.face.lightness());
                look.ink = pixel;
            }
        }
    return look;
}

} // namespace pt::test
