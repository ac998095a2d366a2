#include "run/site_steps.hpp"

#include <set>
#include <utility>

#include "common/memory_streams.hpp"
#include "install_paths.hpp"
#include "site/catalogue_json.hpp"
#include "site/catalogue_page.hpp"
#include "site/collection_metadata.hpp"
#include "site/index_page.hpp"

namespace molsite {

Step site_file_step(std::string path, ContentWriter write) {
  Step step;
  OutputFile& file = step.files.emplace_back();
  file.path = std::move(path);
  file.write = std::move(write);
  return step;
}

Step index_step(const SiteList& site, const std::string& path, const std::string& date) {
  return site_file_step(path, [&site, date](std::ostream& index) {
    write_index_opening(index, date);
    write_index_head(index, site.index_head_lines);
    for (int i = 1; i <= site.table.count(); ++i)
      write_index_row(index, site.table.slot(i), i);
    write_index_closing(index);
  });
}

std::string catalogue_data(const SiteList& site, std::span<const MoleculeSummary> summaries,
                           const QualityFindings& findings) {
  std::string text;
  // About 1.4 kB a molecule: room taken at once, as growing it by halves would hold both the last
  // room and the next, twice as large, for a moment.
  text.reserve(1400 * summaries.size());
  StringOutput out(text);
  write_catalogue_json(out, site, summaries, findings, molsite_version);
  return text;
}

std::vector<Step> catalogue_steps(const SiteList& site, std::span<const MoleculeSummary> summaries,
                                  const QualityFindings& findings, std::optional<std::string> data) {
  std::vector<Step> steps;
  steps.push_back(
      site_file_step(std::string(site_folder) + catalogue_page_name(site.list_name),
                     [&site, summaries](std::ostream& out) { write_catalogue_page(out, site, summaries); }));
  const std::string json_path = std::string(site_folder) + catalogue_data_name(site.list_name);
  if (data) {
    Step& json = steps.emplace_back();
    OutputFile& file = json.files.emplace_back();
    file.path = json_path;
    file.content = std::move(*data);
  } else {
    steps.push_back(site_file_step(json_path, [&site, summaries, &findings](std::ostream& out) {
      write_catalogue_json(out, site, summaries, findings, molsite_version);
    }));
  }
  steps.push_back(site_file_step(std::string(site_folder) + quality_report_name(site.list_name),
                                 [&site, summaries, &findings](std::ostream& out) {
                                   write_quality_report(out, site, summaries, findings);
                                 }));
  return steps;
}

Step sitemap_step(const SiteList& site, const std::string& url, bool catalogue) {
  std::vector<std::string> pages{index_page_name(site.list_name)};
  if (catalogue) pages.push_back(catalogue_page_name(site.list_name));
  std::set<std::string> listed;
  for (const Molecule& molecule : site.table.molecules)
    if (std::string page = viewer_page_name(molecule); listed.insert(page).second)
      pages.push_back(std::move(page));
  Step step;
  OutputFile& sitemap = step.files.emplace_back();
  sitemap.path = std::string(site_folder) + std::string(sitemap_name);
  StringOutput text(sitemap.content);
  write_sitemap(text, url, pages);
  return step;
}

}  // namespace molsite
