// The steps of a run that put the site's own files in place once every molecule's are: the
// catalogue page, the JSON catalogue and the quality report, the sitemap and the index page. Each
// is a step for the writers; the long ones are written straight into their files.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "run/site_writer.hpp"
#include "site/catalogue.hpp"
#include "site/molecule_table.hpp"
#include "site/quality_report.hpp"

namespace molsite {

/// A file of the site's own as a step of its own, written by `write` into the file, never held
/// whole; what `write` uses must last until the step is done.
Step site_file_step(std::string path, ContentWriter write);

/// The index page of `site` at `path`, dated `date`; its rows are the molecule table's.
Step index_step(const SiteList& site, const std::string& path, const std::string& date);

/// The JSON catalogue of the site, LIST.json, whole (the archive holds it too).
std::string catalogue_data(const SiteList& site, std::span<const MoleculeSummary> summaries,
                           const QualityFindings& findings);

/// The catalogue page, the JSON catalogue and the quality report, each a step of its own, so that
/// the writers put them in place at the same time. The JSON catalogue is `data` when the archive
/// made it, and is otherwise written straight into its file. What the steps use (the site, the
/// summaries and the findings) must last until they are done.
std::vector<Step> catalogue_steps(const SiteList& site, std::span<const MoleculeSummary> summaries,
                                  const QualityFindings& findings, std::optional<std::string> data);

/// The sitemap of the site's pages under the collection's address `url`: the index page, the
/// catalogue (when written) and every molecule's page.
Step sitemap_step(const SiteList& site, const std::string& url, bool catalogue);

}  // namespace molsite
