// The fixed texts that a site maintainer might want to change: the citation shown for the
// water-dimer geometry, the crystallographic data centre's address and the manual's address.
#pragma once

#include <string_view>

#include "install_paths.hpp"

namespace molsite {

/// Citation of the published water-dimer geometry (the pages are UTF-8).
inline constexpr std::string_view water_dimer_citation =
    "Jurečka, Šponer, Černý and Hobza, Phys. Chem. Chem. Phys. 8, 1985 (2006)";

/// Web address of the crystallographic data centre, written in the note that replaces a listing.
inline constexpr std::string_view ccdc_link = "https://www.ccdc.cam.ac.uk/";

/// Folder of the user manual as a file URL ending in "/", where molsite was configured to be
/// installed; a run looks for the manual beside the running program first.
inline constexpr std::string_view manual_address = installed_manual_address;

}  // namespace molsite
