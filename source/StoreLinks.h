// The game's addresses on the web, each built once from its build setting: the store page
// (rate and update prompts, the share link) and the share dialog's query.
#pragma once

#include <string>

// The game's store page from the store host setting; empty when no host is set. A host
// written without its scheme ("store.example/") is taken as https.
std::string StorePageURL();
// The query of the level-complete share dialog: "display=touch", then the sharing application
// id, the store-redirect page and the share picture on the maker's server, the store page, the
// name and the description, values as they are. A field whose setting is empty (no id, no
// server, no store host) is left out rather than sent empty or as a relative address.
std::string BuildShareQuery();
