/*
 * Offers colours in a combo box and reads or sets the choice by colour value. Each entry carries
 * its value as item data, so lookups go by number and the caption is for display.
 */
#include "options/ColorList.h"

#include <QColor>
#include <QComboBox>
#include <QPixmap>

namespace {

constexpr ZColorCode kWhite = 0x00FFFFFF;

struct ZNamedColor
{
    const char *Name;
    ZColorCode Code; // 0x00BBGGRR
};

const ZNamedColor kNamedColors[] = {
    {"Schwarz", 0x000000},    {"Kastanienbraun", 0x000080}, {"Grün", 0x008000},   {"Oliv", 0x008080},
    {"Marineblau", 0x800000}, {"Violett", 0x800080},        {"Blaugrün", 0x808000}, {"Grau", 0x808080},
    {"Silber", 0xC0C0C0},     {"Rot", 0x0000FF},            {"Limone", 0x00FF00}, {"Gelb", 0x00FFFF},
    {"Blau", 0xFF0000},       {"Fuchsia", 0xFF00FF},        {"Aqua", 0xFFFF00},   {"Weiß", 0xFFFFFF},
    {"Geldgrün", 0xC0DCC0},   {"Himmelblau", 0xF0CAA6},     {"Creme", 0xF0FBFF},  {"Mittelgrau", 0xA4A0A0},
};

QColor ToQColor(ZColorCode code)
{
    // The lowest byte is red: Himmelblau, 0xF0CAA6, gives red 0xA6, green 0xCA and blue 0xF0.
    return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

int AddColor(QComboBox *combo, const QString &name, ZColorCode code)
{
    QPixmap swatch(16, 12);
    swatch.fill(ToQColor(code));
    combo->addItem(QIcon(swatch), name, code);
    return combo->count() - 1;
}

} // namespace

void FillColorList(QComboBox *combo)
{
    // Custom entries of an earlier use go too.
    combo->clear();
    for (const ZNamedColor &color : kNamedColors)
        AddColor(combo, QString::fromUtf8(color.Name), color.Code);
    SelectListColor(combo, kWhite);
}

void SelectListColor(QComboBox *combo, ZColorCode color)
{
    int index = combo->findData(color);
    // The caption is written red first, so 0x000001 appears as "#010000".
    if (index < 0)
        index = AddColor(combo, ToQColor(color).name().toUpper(), color);
    combo->setCurrentIndex(index);
}

ZColorCode SelectedListColor(const QComboBox *combo)
{
    const QVariant data = combo->currentData();
    // Without a current entry the data is invalid, and toInt would give 0, which is black.
    return data.isValid() ? data.toInt() : kWhite;
}
