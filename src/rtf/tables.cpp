#include "tables.h"

#include <algorithm>

namespace rtf {

void FontTable::beginEntry(int number)
{
    endEntry();
    currentNumber_ = number;
    inEntry_ = true;
}

void FontTable::appendName(QStringView text)
{
    if (!inEntry_ || nameComplete_)
        return;
    const qsizetype end = text.indexOf(u';');
    current_.family += end < 0 ? text : text.first(end);
    nameComplete_ = end >= 0;
}

void FontTable::endEntry()
{
    if (!inEntry_)
        return;
    current_.family = current_.family.trimmed();
    fonts_.insert(currentNumber_, std::move(current_));
    current_ = Font();
    inEntry_ = false;
    nameComplete_ = false;
}

const Font* FontTable::find(int number) const
{
    const auto it = fonts_.constFind(number);
    return it == fonts_.cend() ? nullptr : &*it;
}

namespace {

int component(int value)
{
    return std::clamp(value, 0, 255);
}

}  // namespace

void ColourTable::setRed(int value)
{
    red_ = component(value);
    hasComponent_ = true;
}

void ColourTable::setGreen(int value)
{
    green_ = component(value);
    hasComponent_ = true;
}

void ColourTable::setBlue(int value)
{
    blue_ = component(value);
    hasComponent_ = true;
}

void ColourTable::endEntry()
{
    colours_.append(hasComponent_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    hasComponent_ = false;
}

QColor ColourTable::at(int number) const
{
    return colours_.value(number);
}

}  // namespace rtf
