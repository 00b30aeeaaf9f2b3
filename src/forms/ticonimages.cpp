#include "ticonimages.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// An XPM image read as the C source it is: its quoted strings, in order. QImage(fileName)
// would first scan every image format plugin on the system and load several of them, a
// noticeable part of the program's start-up, for an image Qt reads by itself. Null when the file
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
    if (!heightRead || !coloursRead || height < 0 || colours < 0 ||
        strings.size() < 1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(height))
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

}  // namespace

std::vector<QImage> IconImagesIn(const QString& folder)
{
    std::vector<QImage> images;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QImage image = readImage(folder + '/' + name);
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
