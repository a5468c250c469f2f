/*
 * Answers whether a GPU name is one of a fixed set of models. The names are copied into a vector
 * and sorted on the first call to GpuModelList, and IsKnownGpuModel then does a binary search in
 * it. Sorting and searching both go through CompareAnsiIgnoringCase, and they must keep sharing
 * one ordering, or the search would miss names that are present.
 */
#include "components/hwdecode/GpuModelList.h"

#include <algorithm>

namespace {

// NVIDIA models recognised by their full GPU name when CUDA is not usable.
const char* const kModelNames[] = {
    "GeForce 8300 GS",
    "GeForce 8400 GS",
    "GeForce 8500 GT",
    "GeForce 8600 GS",
    "GeForce 8600 GT",
    "GeForce 8600 GTS",
    "GeForce 8800 GS",
    "GeForce 8800 GT",
    "GeForce 8800 GTS",
    "GeForce 8800 GTX",
    "GeForce 8800 Ultra",
    "GeForce 8200M G",
    "GeForce 8400M G",
    "GeForce 8400M GS",
    "GeForce 8400M GT",
    "GeForce 8600M GS",
    "GeForce 8600M GT",
    "GeForce 8700M GT",
    "GeForce 8800M GS",
    "GeForce 8800M GTS",
    "GeForce 8800M GTX",
    "GeForce 9300 GE",
    "GeForce 9300 GS",
    "GeForce 9400 GT",
    "GeForce 9500 GS",
    "GeForce 9500 GT",
    "GeForce 9600 GS",
    "GeForce 9600 GSO",
    "GeForce 9600 GT",
    "GeForce 9800 GT",
    "GeForce 9800 GTX",
    "GeForce 9800 GTX+",
    "GeForce 9800 GX2",
    "GeForce 9100M G",
    "GeForce 9200M GS",
    "GeForce 9300M G",
    "GeForce 9300M GS",
    "GeForce 9400M",
    "GeForce 9400M G",
    "GeForce 9500M G",
    "GeForce 9500M GS",
    "GeForce 9600M GS",
    "GeForce 9600M GT",
    "GeForce 9650M GS",
    "GeForce 9650M GT",
    "GeForce 9700M GT",
    "GeForce 9700M GTS",
    "GeForce 9800M GS",
    "GeForce 9800M GT",
    "GeForce 9800M GTS",
    "GeForce 9800M GTX",
    "GeForce G100",
    "GeForce GT 120",
    "GeForce GT 130",
    "GeForce GT 140",
    "GeForce GTS 150",
    "GeForce G 110M",
    "GeForce GT 120M",
    "GeForce GT 130M",
    "GeForce GTS 160M",
    "GeForce 205",
    "GeForce 210",
    "GeForce G210",
    "GeForce GT 220",
    "GeForce GT 230",
    "GeForce GT 240",
    "GeForce GTS 240",
    "GeForce GTS 250",
    "GeForce GTX 260",
    "GeForce GTX 275",
    "GeForce GTX 280",
    "GeForce GTX 285",
    "GeForce GTX 295",
    "GeForce G210M",
    "GeForce GT 230M",
    "GeForce GT 240M",
    "GeForce GTS 250M",
    "GeForce GTS 260M",
    "GeForce GTX 260M",
    "GeForce GTX 280M",
    "GeForce GTX 285M",
    "GeForce 310",
    "GeForce GT 320",
    "GeForce GT 330",
    "GeForce GT 340",
    "GeForce 310M",
    "GeForce 320M",
    "GeForce GT 325M",
    "GeForce GT 330M",
    "GeForce GT 335M",
    "GeForce GTS 350M",
    "GeForce GTS 360M",
    "GeForce GT 420",
    "GeForce GT 430",
    "GeForce GT 440",
    "GeForce GTS 450",
    "GeForce GTX 460",
    "GeForce GTX 465",
    "GeForce GTX 470",
    "GeForce GTX 480",
    "GeForce GT 415M",
    "GeForce GT 420M",
    "GeForce GT 425M",
    "GeForce GT 435M",
    "GeForce GT 445M",
    "GeForce GTX 460M",
    "GeForce GTX 470M",
    "GeForce GTX 480M",
    "GeForce GT 520",
    "GeForce GT 530",
    "GeForce GTX 550 Ti",
    "GeForce GTX 560",
    "GeForce GTX 560 Ti",
    "GeForce GTX 570",
    "GeForce GTX 580",
    "GeForce GTX 590",
    "GeForce GT 520M",
    "GeForce GT 525M",
    "GeForce GT 540M",
    "GeForce GT 550M",
    "GeForce GT 555M",
    "GeForce GTX 560M",
    "GeForce GTX 570M",
    "GeForce GTX 580M",
    "Quadro FX 370",
    "Quadro FX 380",
    "Quadro FX 570",
    "Quadro FX 580",
    "Quadro FX 1700",
    "Quadro FX 1800",
    "Quadro FX 3700",
    "Quadro FX 3800",
    "Quadro FX 4600",
    "Quadro FX 4700 X2",
    "Quadro FX 4800",
    "Quadro FX 5600",
    "Quadro FX 5800",
    "Quadro FX 360M",
    "Quadro FX 570M",
    "Quadro FX 770M",
    "Quadro FX 880M",
    "Quadro FX 1600M",
    "Quadro FX 1700M",
    "Quadro FX 1800M",
    "Quadro FX 2700M",
    "Quadro FX 2800M",
    "Quadro FX 3600M",
    "Quadro FX 3700M",
    "Quadro FX 3800M",
    "Quadro NVS 290",
    "Quadro NVS 295",
    "Quadro NVS 420",
    "Quadro NVS 450",
    "Quadro NVS 140M",
    "Quadro NVS 160M",
    "NVIDIA NVS 300",
    "NVS 3100M",
    "NVS 4200M",
    "NVS 5100M",
    "Quadro 600",
    "Quadro 2000",
    "Quadro 4000",
    "Quadro 5000",
    "Quadro 6000",
    "Quadro 1000M",
    "Quadro 2000M",
    "Quadro 3000M",
    "Quadro 4000M",
    "Quadro 5000M",
    "Quadro Plex 2100 D4",
    "Quadro Plex 2200 D2",
    "Quadro Plex 7000",
    nullptr,
};

} // namespace

// Returns -1, 0 or 1 after walking both strings in step up to the first difference or the common
// end. Only A to Z are folded, independent of the locale, and bytes compare as unsigned, so those
// above 0x7F sort after ASCII. Neither pointer may be null.
int CompareAnsiIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<unsigned char>(x + 32);
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<unsigned char>(y + 32);
        }
        // A string that ends early holds 0 against a larger byte, so a prefix sorts first:
        // "GeForce GT 120" comes before "GeForce GT 120M". Testing x alone for the end is enough,
        // since x equals y whenever that test is reached.
        if (x != y || x == 0) {
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
}

const std::vector<std::string>& GpuModelList()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // the const reference handed out stays valid until the program's static objects are destroyed.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> names;
        // The walk stops at the null entry, which therefore has to remain last in kModelNames.
        for (const char* const* name = kModelNames; *name; ++name) {
            names.emplace_back(*name);
        }
        // Because of this sort, new models can be added to the table at any position before the
        // null entry.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return CompareAnsiIgnoringCase(a.c_str(), b.c_str()) < 0;
        });
        return names;
    }();
    return list;
}

bool IsKnownGpuModel(const char* name)
{
    const std::vector<std::string>& list = GpuModelList();
    if (!name || list.empty()) {
        return false;
    }
    // Names outside the sorted range are turned away here, which gives the search its starting
    // condition: the name is not below the first entry and not above the last. A name starting
    // with "Tesla" sorts after the "Quadro" entries and ends here.
    if (CompareAnsiIgnoringCase(name, list.front().c_str()) < 0 ||
        CompareAnsiIgnoringCase(name, list.back().c_str()) > 0) {
        return false;
    }
    // The last entry needs its own test because the search below finishes on list[low], and low
    // never reaches the last index when there are two or more entries.
    if (CompareAnsiIgnoringCase(name, list.back().c_str()) == 0) {
        return true;
    }
    size_t low = 0;
    size_t high = list.size() - 1;
    // Throughout the loop list[low] is not above the name and list[high] is above it. With four
    // entries, low 0 and high 3 give middle 1; if the name is not below that entry, low becomes 1
    // and the next middle is 2. The loop ends once the two indexes are neighbours.
    while (high > low + 1) {
        size_t middle = low + (high - low) / 2;
        if (CompareAnsiIgnoringCase(name, list[middle].c_str()) < 0) {
            high = middle;
        } else {
            low = middle;
        }
    }
    // list[low] is now the greatest entry not above the name, so it is the only possible match.
    // The whole name has to agree; extra text before or after it gives false.
    return CompareAnsiIgnoringCase(name, list[low].c_str()) == 0;
}
