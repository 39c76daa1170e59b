// What catalog-probe prints: the titles a scan found, and everything the
// model reads when a title is opened, as JSON. Tests use the same functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/user/data_module.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/projekt.h"

namespace catalog {

// One JSON object per title of the list, sorted by title: isbn, title,
// installed, layout (the title file's layout when it reads, else the
// vendor's preset), vendor, region (short names), product, file, order
// number, federal-state names and the two thumbnail results.
std::vector<std::string> probeScanLines(TFR2ProjektListe& list);

// Opens the title (loadDetails, the chapter tree and the extra-materials
// tree) and describes it as one JSON object: result, layout, pages, covers,
// tabs with their items, includes, tree, extras, extra files, imprint and
// the loader's debug messages.
std::string probeOpenJson(TLehrwerk& title);

// The title with that ISBN (exact, else without regard to case); null when
// none.
TLehrwerk* findTitleByISBN(const TFR2ProjektListe& list, std::string_view isbn);

// A JSON string literal of a UTF-8 text.
std::string jsonString(std::string_view text);

// What the data module holds for the current user, as one JSON object each:
// the preferences (after loading them, as the main window does; with the
// result of loadFromFile), the bookmarks as loaded at start, and the drives.
std::string probePreferencesJson(TdModule& module);
std::string probeBookmarksJson(TdModule& module);
std::string probeDrivesJson(TdModule& module);

}  // namespace catalog
