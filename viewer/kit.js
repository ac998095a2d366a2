/*
 * molsite's viewer kit: the 3D viewer of the molecule pages that molsite writes, drawing with
 * 3Dmol.js (3Dmol-min.js, loaded from this script's own folder; its licence lies beside it).
 * This is molsite's own small, readable script, not minified despite its name: the name is the
 * one the pages load. JSmol's own folder may replace the whole jsmol/ folder; molsite then
 * leaves that folder alone, and the pages draw with JSmol instead.
 *
 * What the pages call, and all this script provides for them:
 *   $(document).ready(fn), $(fn)   fn runs once the page is parsed ($ is defined only where
 *                                  the page has none)
 *   $("#id").html(html)            puts html into the element
 *   Jmol.getAppletHtml(id, Info)   the viewer's box; Info gives width, height, color
 *                                  ("0xRRGGBB") and script, whose "load NAME.xyz" names the
 *                                  coordinate file (beside the page); window[id] is the viewer
 *   Jmol.script(viewer, text)      accepted and ignored (the pages hold an empty link to it)
 *
 * In the box: the molecule on the page's background, in the colours of molsite's element table
 * (those of the site's thumbnails), turned with the mouse or one finger, zoomed with the wheel or
 * two fingers. It is first shown along its principal axes, tilted by 20 and 15 degrees: its
 * largest spread across the box, its smallest nearly along the line of sight (a flat ring nearly
 * face on). Zooming keeps the molecule, as first shown, between a fifth and five times the box.
 * A click (a tap) on two atoms shows their distance in the box's top left corner ("Distance
 * O1-O4: 2.910 Å": Å, three decimals; atoms by symbol and place in the file), on a third the
 * angle at the second ("Angle O1-O4-H3: 17.1°": degrees, one decimal), on a fourth the dihedral
 * angle about the middle two ("Dihedral H4-O1-O2-H3: 120.0°", positive where, seen along the
 * middle bond from the first atoms' side, the first bond turns clockwise onto the last); the
 * value is also drawn in the scene, by the line, the angle's arc or the middle bond. A fifth
 * click starts anew; a click on an atom already picked clears the picks. The pointer over an
 * atom shows its name ("O1").
 *
 * The bar under the box: the drawing style (balls and sticks, sticks, space filling with the
 * van der Waals radii of molsite's table, wire frame), atom labels, spin, reset view (the first
 * view), full screen (Esc leaves), clear measurements, the coordinate file (NAME.xyz, as it
 * came) and the view as NAME.png with the measurement written in its corner; a link to the
 * list's catalogue where the server tells that the site has one; a line of help. The box takes
 * the focus (Tab) and answers the arrow keys (turn), + and - (zoom), 0 and Home (the first
 * view) and Esc (clears the picks, or leaves full screen). On a phone the kit adds the viewport
 * tag a page without one lacks, fits the box to the window's width, and draws the canvas at
 * most at twice its size in CSS pixels.
 *
 * Bonds: atoms i and j are bonded when 0.4 Å < d <= r_i + r_j + 0.45 Å, with r the covalent
 * radii of molsite's element table (the rule of the thumbnails); symbols without a radius
 * (pseudo-atoms) get no bonds. The page's "connect MIN MAX (hydrogen) (phosphorus) create" adds
 * an H-P bond for MIN <= d <= MAX. Hydrogen bonds (drawn dashed when the page's script says
 * "hBonds calculate"): H bonded to a donor D (N, O or F), and an acceptor A (N, O or F) bonded
 * neither to H nor to D, with H...A <= 2.5 Å and the angle D-H...A >= 120 degrees.
 *
 * Coordinates: over HTTP the coordinate file is fetched; from a page opened from disk (file://)
 * the browser forbids that, so the script loads NAME.xyz.js beside it (written by
 * molsite --offline), which calls molsiteCoordinates("NAME.xyz", "<the file's text>").
 *
 * A read-only hook for tests and curious readers, window.molsiteViewer (the page's viewer):
 *   state          "loading", "drawn" or "failed"
 *   file           the coordinate file's name as the page gives it
 *   atoms, bonds, hydrogenBonds   counts in the drawn model
 *   measurement    the text of the measurement shown in the box's corner ("" for none)
 *   message        the text shown in the box when nothing could be drawn ("" otherwise)
 *   style          the drawing style: ballsAndSticks, sticks, spaceFilling or wireFrame
 *   drawnAt        when the molecule was drawn, ms after the page began to load (null before)
 *   spinFrames     how many frames the spin has drawn
 *   atomOnScreen(i)  {x, y} of atom i (0-based, file order) in the window's CSS pixels
 *
 * The script is put together when molsite is built, from the files of molsite's viewer/ folder
 * named below in the order they run (the element table is generated from molsite's own table,
 * src/geometry/elements.hpp). Each part but the last two (the controls and the page) is pure,
 * without the page or 3Dmol.js, and node loads it on its own for its unit tests.
 */
(function () {
  "use strict";
  // Where a part finds no module to export to (node's), it puts itself into molsiteKit.
  var module;
  var molsiteKit = {};

/* @part element_table.js */

/* @part kit_measurement.js */

/* @part kit_molecule.js */

/* @part kit_settings.js */

/* @part kit_view.js */

/* @part kit_controls.js */

/* @part kit_page.js */
})();
