// The alternate names of a GeoNames row that the catalogue keeps for search: the place's names
// in other languages and spellings ("Monte Bianco" for Mont Blanc), as the viewer can show them.
#pragma once
#include <string>
#include <vector>

namespace pd {

// From the row's comma-separated `alternates`: names the Mac OS Roman catalogue can hold as they
// are, that are not the main name nor one kept already once case, accents and punctuation are set
// aside, and that are words rather than codes (no digits, no web address, no short capitals such
// as an airport's code); at most `most`. GeoNames lists them in no useful order, so they are
// ranked, keeping their order within a rank: first the names holding a word the area's languages
// name a summit, pass, glacier or lake with ("Monte Cervino", "Pizzo Bianco", "Lac Léman"), then
// those written with a capital, then the rest (often transliterations from other scripts).
std::vector<std::string> searchableAlternates(const std::string& name, const std::string& alternates, size_t most = 12);

}  // namespace pd
