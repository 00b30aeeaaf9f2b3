#include "tapplication.h"

#include "taccessible.h"
#include "taltkeys.h"
#include "tform.h"
#include "thints.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>

TApplication* Application = nullptr;

namespace {

// Layouts name the classic dialog font, which Linux desktops lack; a face with the same
// metrics keeps the captions inside their controls.
void substituteLayoutFonts()
{
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arial", "Helvetica"});
}

// An XPM image read as the C source it is: its quoted strings, in order. QImage(fileName)
// would first scan every image format plugin on the system and load three of them, 3.5 M
// instructions of the program's start-up for an image Qt reads by itself. Null when the file
// cannot be read or holds no XPM image.
QImage xpmImage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray source = file.readAll();
    std::vector<QByteArray> strings;
    for (qsizetype open = source.indexOf('"'); open >= 0; open = source.indexOf('"', open + 1)) {
        const qsizetype close = source.indexOf('"', open + 1);
        if (close < 0)
            return {};
        strings.push_back(source.mid(open + 1, close - open - 1));
        open = close;
    }
    // Qt reads as many strings as the first one announces: "width height colours chars".
    const QList<QByteArray> values = strings.empty() ? QList<QByteArray>() : strings.front().simplified().split(' ');
    bool heightRead = false;
    bool coloursRead = false;
    const int height = values.size() >= 4 ? values[1].toInt(&heightRead) : 0;
    const int colours = values.size() >= 4 ? values[2].toInt(&coloursRead) : 0;
    if (!heightRead || !coloursRead || height < 0 || colours < 0
        || strings.size() < 1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(height))
        return {};
    std::vector<const char*> lines;
    for (const QByteArray& string : strings)
        lines.push_back(string.constData());
    return QImage(lines.data());
}

QImage readImage(const QString& path)
{
    return path.endsWith(".xpm", Qt::CaseInsensitive) ? xpmImage(path) : QImage(path);
}

// The images of the program's icon, when its resources hold one: every image under
// ":/MAINICON", and the sizes that high-resolution screens and taskbars ask for, where the
// resources lack them, as the largest image whose size divides them enlarged pixel for pixel:
// a sharp picture instead of a blurred one.
std::vector<QImage> mainIconImages()
{
    std::vector<QImage> images;
    for (const QString& name : QDir(":/MAINICON").entryList(QDir::Files)) {
        QImage image = readImage(":/MAINICON/" + name);
        if (!image.isNull())
            images.push_back(std::move(image));
    }
    const auto hasSize = [&images](int size) {
        return std::ranges::any_of(images, [size](const QImage& image) { return image.width() == size; });
    };
    std::vector<QImage> enlarged;
    for (int size : {64, 128}) {
        if (hasSize(size))
            continue;
        const QImage* source = nullptr;
        for (const QImage& image : images) {
            if (size % image.width() == 0 && (!source || image.width() > source->width()))
                source = &image;
        }
        if (source)
            enlarged.push_back(source->scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    images.insert(images.end(), enlarged.begin(), enlarged.end());
    return images;
}

QIcon iconOf(const std::vector<QImage>& images)
{
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), hintStyle_(new THintStyle), iconImages_(mainIconImages())
{
    Application = this;
    setQuitOnLastWindowClosed(false);
    setStyle(hintStyle_);
    installEventFilter(hintStyle_);
    installEventFilter(new TAltKeys(this));
    substituteLayoutFonts();
    setWindowIcon(iconOf(iconImages_));
    InstallAccessibleInterfaces();
}

TApplication::~TApplication()
{
    destroyForms();
    Application = nullptr;
}

void TApplication::SetTitle(const QString& title)
{
    setApplicationName(title);
    for (const auto& form : forms_) {
        if (form)
            form->setWindowIconText(title);
    }
}

int TApplication::HintPause() const
{
    return hintStyle_->HintPause();
}

void TApplication::SetHintPause(int milliseconds)
{
    hintStyle_->SetHintPause(milliseconds);
}

void TApplication::adoptForm(TForm* form)
{
    forms_.emplace_back(form);
    giveLargerIconImages(form);
    form->setWindowIconText(Title());
    form->DoCreate();
    if (!mainForm_)
        mainForm_ = form;
    form->winId();
}

void TApplication::giveLargerIconImages(TForm* form) const
{
    QIcon icon = form->windowIcon();
    int ownLargest = 0;
    for (const QSize& size : icon.availableSizes())
        ownLargest = std::max(ownLargest, size.width());
    for (const QImage& image : iconImages_) {
        if (image.width() > ownLargest)
            icon.addPixmap(QPixmap::fromImage(image));
    }
    form->setWindowIcon(icon);
}

int TApplication::Run()
{
    if (mainForm_)
        mainForm_->Show();
    const int exitCode = exec();
    QToolTip::hideText();
    for (const auto& form : forms_) {
        if (form)
            form->hide();
    }
    destroyForms();
    return exitCode;
}

void TApplication::Terminate()
{
    exit(0);
}

void TApplication::destroyForms()
{
    for (auto& form : forms_)
        delete form.data();
    forms_.clear();
}

void TApplication::RaiseEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

QString TApplication::ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + '.';
    return message;
}

void TApplication::ShowException(const std::exception& error)
{
    QMessageBox box(QMessageBox::Critical, Title(), ErrorReportText(QString::fromUtf8(error.what())),
                    QMessageBox::Ok, activeWindow());
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}
