#pragma once
// The images of a program's icon, as the program stores them in a folder of its resources.

#include <QImage>
#include <QString>

#include <vector>

// Every image in the folder (XPM or any format Qt reads), and the sizes that high-resolution
// screens and taskbars ask for, where the folder lacks them, as the largest image whose size
// divides them enlarged pixel for pixel: a sharp picture instead of a blurred one. Files that
// hold no image are passed over; a folder that cannot be read gives no images.
std::vector<QImage> IconImagesIn(const QString& folder);
