// Converts an XPM image to PNG for the icon theme, optionally enlarged to SIZE pixels square,
// pixel for pixel (SIZE a multiple of the image's size): xpmtopng in.xpm out.png [SIZE]
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: xpmtopng in.xpm out.png [size]\n");
        return 2;
    }
    QImage image;
    if (!image.load(QString::fromLocal8Bit(argv[1]), "XPM")) {
        std::fprintf(stderr, "xpmtopng: cannot read %s\n", argv[1]);
        return 1;
    }
    if (argc == 4) {
        const int size = std::atoi(argv[3]);
        if (size <= 0 || image.width() != image.height() || size % image.width() != 0) {
            std::fprintf(stderr, "xpmtopng: %s is not a multiple of the image's size\n", argv[3]);
            return 2;
        }
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xpmtopng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
