// The catalogue page's script. It reads the molecules from the page's data (a JSON block that no
// browser runs) and draws as rows only those in view, so that a list of ten thousand costs no
// more than the few seen; it filters the rows by the words of the box (all of them, in any case),
// keeps the filter in the address ("#q=C2") so that a filtered view can be linked, and sorts by
// the column whose head is pressed (again: the other way round). A word written as a point group
// ("D6h") also finds the molecules of that group. Every text of the list goes in
// as text (textContent), never as markup. The functions before start() see no page; where the
// script runs as a module (node's test runner loads it so), it hands them over instead of
// starting.
(function () {
  "use strict";

  // ---- The filter ------------------------------------------------------------------------------

  /// The words of a filter's text, split at white space: each as written and in lower case.
  function filterWords(text) {
    return text.split(/\s+/).filter(Boolean).map(function (word) {
      return { written: word, lower: word.toLowerCase() };
    });
  }

  /// Whether a row is found by every word of the filter (no words: every row): a word is in the
  /// row's search text, in any case, or is, as written, the row's point group (`groups`: its
  /// symbol and ASCII form), so that "D6h" finds the molecules of D6h and "Cinfv" those of C∞v.
  function matches(text, groups, words) {
    return words.every(function (word) { return text.indexOf(word.lower) >= 0 || groups.indexOf(word.written) >= 0; });
  }

  /// The filter's text kept in an address's "#q=..." part ("" when there is none); an escape
  /// that is not UTF-8 is taken as it is written.
  function filterOfAddress(hash) {
    if (hash.indexOf("#q=") !== 0) return "";
    try {
      return decodeURIComponent(hash.slice(3));
    } catch (e) {
      return hash.slice(3);
    }
  }

  /// The part of the address that keeps a filter's text.
  function addressOfFilter(text) {
    return "#q=" + encodeURIComponent(text);
  }

  // ---- Sort keys ---------------------------------------------------------------------------------
  // Every key is a number or a text that compares by its code units, so that a sort compares
  // keys made once rather than making them at each comparison.

  /// A run of decimal digits as a text that compares as its number does: its length (leading
  /// zeros left out) as one character above any of a name's usual characters, then the digits.
  function numberRun(digits) {
    var number = digits.replace(/^0+(?=\d)/, "");
    return String.fromCharCode(0x100 + number.length) + number;
  }

  /// The key of a name in natural order: without case, and each run of digits compared as a
  /// number ("2-methyl..." before "10-methyl...", "C9" before "c10"); digits come before letters.
  function naturalKey(text) {
    return String(text).trim().toLowerCase().replace(/\d+/g, function (digits) {
      return "0" + numberRun(digits);
    });
  }

  /// The elements of a formula in Hill order ("C2H6O") with their counts: [["C", 2], ["H", 6],
  /// ["O", 1]].
  function elementsOfHill(hill) {
    var elements = [], part = /([A-Z][a-z]?)(\d*)/g, found;
    while ((found = part.exec(hill)) !== null) elements.push([found[1], found[2] === "" ? 1 : Number(found[2])]);
    return elements;
  }

  /// The key of a formula in Hill order as a chemist's formula index sorts it: element by element,
  /// by symbol (alphabetically, so that C comes before Cl and H) and then by count as a number,
  /// a formula that ends first before the longer one: CH4, C2H6, C2H6O, C11H24, H2O. The empty
  /// formula (no atoms) comes first.
  function hillKey(hill) {
    var key = "", part = /([A-Z][a-z]?)(\d*)/g, found;
    while ((found = part.exec(hill)) !== null) key += (found[1] + " ").slice(0, 2) + numberRun(found[2] || "1");
    return key;
  }

  /// The key of a number; an empty cell comes first.
  function numberKey(value) {
    return value === "" || value === null || value === undefined ? -Infinity : Number(value);
  }

  var sortKeys = { number: numberKey, natural: naturalKey, formula: hillKey };

  // ---- The properties ----------------------------------------------------------------------------

  /// A point group's ASCII form, as the JSON catalogue gives it: "Cinfv" for C∞v, "Dinfh" for
  /// D∞h, every other symbol as it is.
  function asciiGroup(symbol) {
    return symbol.replace("\u221E", "inf");
  }

  /// A rotational constant (MHz) as a cell shows it: whole megahertz from 1000 up ("822483"),
  /// four figures below ("5686.8" is "5687", "443.2", "0.9876").
  function constantText(megahertz) {
    return megahertz >= 1000 ? String(Math.round(megahertz)) : megahertz.toPrecision(4);
  }

  /// The rotational constants as labelled lines: A, B and C, or B alone for a linear molecule.
  function constantLines(constants) {
    var labels = constants.length === 1 ? ["B"] : ["A", "B", "C"];
    return constants.map(function (value, k) { return labels[k] + " " + constantText(value); });
  }

  /// Negative, zero or positive as key a sorts before, with or after key b.
  function compareKeys(a, b) {
    return a < b ? -1 : a > b ? 1 : 0;
  }

  /// The positions of the rows whose keys are `keys`, sorted up or down by their keys; rows of
  /// equal keys keep their order.
  function sortedOrder(keys, ascending) {
    var order = keys.map(function (key, k) { return k; });
    order.sort(function (a, b) {
      var by = compareKeys(keys[a], keys[b]);
      return (ascending ? by : -by) || a - b;
    });
    return order;
  }

  // ---- The rows ----------------------------------------------------------------------------------

  /// The address part of a file name as the data gives it, as a name to show ("Water%20dimer"
  /// shows "Water dimer"); one whose escapes are not UTF-8 is shown as written.
  function nameOfAddress(address) {
    try {
      return decodeURIComponent(address);
    } catch (e) {
      return address;
    }
  }

  /// The rows of the page's data: {fields: [names], rows: [[values in the order of fields]],
  /// faults: {code: words}}, each row as an object whose keys the columns name.
  function rowModel(data) {
    var at = {};
    data.fields.forEach(function (name, k) { at[name] = k; });
    var faultWords = data.faults || {};
    return data.rows.map(function (values, k) {
      var species = values[at.species], hill = values[at.hill], formulaHill = values[at.formula_hill];
      var page = values[at.page], file = values[at.file] === null ? page : values[at.file];
      var elements = elementsOfHill(hill), atoms = 0;
      for (var e = 0; e < elements.length; e++) atoms += elements[e][1];
      var faults = values[at.faults].map(function (code) { return { code: code, words: faultWords[code] || code }; });
      var group = values[at.group], mass = values[at.mass], rotation = values[at.rotation];
      return {
        number: k + 1,
        species: species,
        formula: values[at.formula],
        // The geometry's formula is shown where no reading of the list's formula gives its atoms.
        geometry: hill !== "" && formulaHill !== null ? hill : "",
        formulaKey: formulaHill || hill,
        atoms: elements.length ? atoms : "",
        elements: elements.map(function (element) { return element[0]; }).join(" "),
        references: values[at.references],
        faults: faults,
        state: faults.map(function (fault) { return fault.words; }).join("; "),
        dataset: values[at.dataset] === null ? species : values[at.dataset],
        page: "data_molecules/" + page + "_jmol.html",
        coordinates: hill !== "" ? (file.indexOf("%") < 0 ? file : nameOfAddress(file)) + ".xyz" : "",
        coordinatesAddress: "data_molecules/" + file + ".xyz",
        thumbnail: values[at.thumbnail] ? "data_molecules/" + file + ".svg" : "",
        group: group || "",
        groups: group ? [group, asciiGroup(group)] : [],
        groupKey: group ? asciiGroup(group) : "",
        mass: mass === null || mass === undefined ? "" : mass.toFixed(3),
        massKey: mass === null || mass === undefined ? "" : mass,
        rotation: rotation || [],
        rotationKey: rotation && rotation.length ? rotation[0] : "",
      };
    });
  }

  /// The text a row is found by: its number and the texts of its cells and data-set name, apart
  /// (so that no word is found across two of them), lower case.
  function searchText(row) {
    return [row.number, row.species, row.formula, row.geometry, row.elements, row.references.join(" "), row.state,
      row.dataset, row.coordinates].join(" ").toLowerCase();
  }

  // ---- The columns -------------------------------------------------------------------------------

  function textCell(cell, value) {
    cell.textContent = value;
  }

  function link(address, text) {
    var a = document.createElement("a");
    a.href = address;
    a.textContent = text;
    return a;
  }

  /// Writes a text into `parent` with a chance to break the line at each place `breaks` finds:
  /// after each "_", "-" and "." of a file name, before each element of a formula.
  var fileNameBreaks = /(?<=[_.\-])/, formulaBreaks = /(?=[A-Z([])/;
  function breakable(parent, text, breaks) {
    text.split(breaks).forEach(function (part, k) {
      if (k > 0) parent.appendChild(document.createElement("wbr"));
      parent.appendChild(document.createTextNode(part));
    });
  }

  function formulaCell(key) {
    return function (cell, row) { breakable(cell, row[key], formulaBreaks); };
  }

  /// A point group as chemists write it: its letter, and the rest as a subscript (C<sub>2v</sub>).
  function groupCell(cell, row) {
    if (!row.group) return;
    cell.appendChild(document.createTextNode(row.group.charAt(0)));
    if (row.group.length > 1) {
      var sub = document.createElement("sub");
      sub.textContent = row.group.slice(1);
      cell.appendChild(sub);
    }
  }

  /// The catalogue's columns, in the order shown: the head; the key of the row's value (see
  /// rowModel); the kind of sort (sortKeys), or none, and the key sorted by when it is not the
  /// value's; the width of the column (a grid track); whether a screen of middle width leaves it
  /// out (`wide`) and whether a phone's card shows it (`card`); and how a cell shows the row.
  var columns = [
    { head: "No.", key: "number", sort: "number", width: "3.5em", card: true },
    {
      head: "Picture", key: "thumbnail", sort: null, width: "80px", card: true,
      show: function (cell, row) {
        if (!row.thumbnail) return;
        // The species' link is the one in the order of the keyboard; the picture is a second
        // way to the page for the pointer.
        // The picture is loaded once its row has stayed in view a moment (see showPictures), so
        // that rows passed by in a fast scroll load none.
        var a = document.createElement("a"), image = document.createElement("img");
        a.href = row.page;
        a.tabIndex = -1;
        image.setAttribute("data-src", row.thumbnail);
        image.alt = row.species || row.dataset;
        image.width = image.height = 80;
        image.loading = "lazy";
        image.decoding = "async";
        a.appendChild(image);
        cell.appendChild(a);
      },
    },
    {
      head: "Species", key: "species", sort: "natural", width: "minmax(7.5em, 2fr)", card: true,
      show: function (cell, row) { cell.appendChild(link(row.page, row.species)); },
    },
    {
      head: "Formula", key: "formula", sort: "formula", sortBy: "formulaKey", width: "minmax(5em, 1fr)", card: true,
      show: formulaCell("formula"),
    },
    {
      head: "Geometry formula", key: "geometry", sort: "formula", width: "minmax(5em, 1fr)", wide: true,
      show: formulaCell("geometry"),
    },
    { head: "Atoms", key: "atoms", sort: "number", width: "4em", card: true },
    { head: "Elements", key: "elements", sort: "natural", width: "minmax(5.5em, 1fr)", wide: true },
    // Point groups sort by their ASCII form, so that C∞v comes among the other C groups.
    { head: "Point group", key: "group", sort: "natural", sortBy: "groupKey", width: "4.5em", card: true, show: groupCell },
    { head: "Mass (u)", key: "mass", sort: "number", sortBy: "massKey", width: "5em", card: true },
    {
      head: "Rotational constants (MHz)", key: "rotation", sort: "number", sortBy: "rotationKey",
      width: "minmax(6.5em, 1fr)", wide: true,
      show: function (cell, row) {
        constantLines(row.rotation).forEach(function (line, k) {
          if (k > 0) cell.appendChild(document.createElement("br"));
          cell.appendChild(document.createTextNode(line));
        });
      },
    },
    {
      head: "References", key: "references", sort: "natural", width: "minmax(8em, 3fr)",
      show: function (cell, row) {
        row.references.forEach(function (reference, k) {
          if (k > 0) cell.appendChild(document.createElement("br"));
          cell.appendChild(document.createTextNode(reference));
        });
      },
    },
    {
      head: "State", key: "state", sort: "natural", width: "minmax(7em, 2fr)", card: true,
      show: function (cell, row) {
        row.faults.forEach(function (fault, k) {
          if (k > 0) cell.appendChild(document.createTextNode("; "));
          var words = document.createElement("span");
          words.title = fault.code;
          words.textContent = fault.words;
          cell.appendChild(words);
        });
      },
    },
    {
      head: "Coordinates", key: "coordinates", sort: "natural", width: "minmax(6.5em, 1.5fr)", wide: true,
      show: function (cell, row) {
        if (!row.coordinates) return;
        var a = document.createElement("a");
        a.href = row.coordinatesAddress;
        breakable(a, row.coordinates, fileNameBreaks);
        cell.appendChild(a);
      },
    },
  ];

  /// The sort key of a row by a column.
  function sortKey(column, row) {
    var value = row[column.sortBy || column.key];
    return sortKeys[column.sort](Array.isArray(value) ? value.join("\n") : value);
  }

  /// The grid tracks of columns, for the CSS grid of the heads and rows.
  function gridTracks(list) {
    return list.map(function (column) { return column.width; }).join(" ");
  }

  // ---- The rows in view --------------------------------------------------------------------------

  /// The positions first..last - 1 of the rows to draw, of `count` rows each `height` pixels
  /// high, whose first row's top is `top` pixels below the top of a view `viewHeight` high
  /// (negative when scrolled past), with `spare` rows more on either side.
  function rowsInView(top, viewHeight, height, count, spare) {
    var first = Math.max(0, Math.floor(-top / height) - spare);
    var last = Math.max(0, Math.min(count, Math.ceil((viewHeight - top) / height) + spare));
    return { first: Math.min(first, last), last: last };
  }

  function start() {
    var data = JSON.parse(document.getElementById("catalogue-data").textContent);
    var rows = rowModel(data), total = rows.length;
    var box = document.getElementById("q"), count = document.getElementById("count");
    var filterBar = document.getElementById("filter"), table = document.getElementById("molecules");
    var heads = document.getElementById("heads"), body = document.getElementById("rows");
    var root = document.documentElement.style;
    var spare = 6;  // rows drawn beyond either end of the view

    var order = rows.map(function (row, k) { return k; });  // every row, in the order sorted
    var shown = order;  // the rows the filter leaves, in that order
    var words = [], filterText = null, sortedBy = null, ascending = true;
    var keys = {};  // the sort keys of a column, made at its first sort
    var searched = null;  // the search texts of the rows, made at the first filter
    var drawn = new Map();  // position in `shown` -> the row's element
    var rowHeight = 0;
    var pending = false;
    var pictureWait = 100, pictureTimer = 0;  // milliseconds a row stays in view before its picture loads

    root.setProperty("--columns", gridTracks(columns));
    root.setProperty("--columns-narrow", gridTracks(columns.filter(function (c) { return !c.wide; })));

    function classOf(column) {
      return "c-" + column.key + (column.wide ? " wide" : "") + (column.card ? " card" : "");
    }

    function rowElement(row) {
      var element = document.createElement("div");
      element.className = "row";
      element.setAttribute("role", "row");
      columns.forEach(function (column) {
        var cell = document.createElement("div");
        cell.className = classOf(column);
        cell.setAttribute("role", "cell");
        if (column.show) column.show(cell, row);
        else textCell(cell, row[column.key]);
        element.appendChild(cell);
      });
      return element;
    }

    // Rows are as high as the style makes them on this screen.
    function measure() {
      if (total === 0) return 1;
      var probe = rowElement(rows[0]);
      probe.style.visibility = "hidden";
      body.appendChild(probe);
      var height = probe.getBoundingClientRect().height;
      body.removeChild(probe);
      return height || 1;
    }

    function clear() {
      drawn.forEach(function (element) { element.remove(); });
      drawn.clear();
    }

    // Draws the rows in view and removes those out of it, but the one that holds the focus.
    function draw() {
      pending = false;
      var view = rowsInView(body.getBoundingClientRect().top, window.innerHeight, rowHeight, shown.length, spare);
      drawn.forEach(function (element, position) {
        if ((position < view.first || position >= view.last) && !element.contains(document.activeElement)) {
          element.remove();
          drawn.delete(position);
        }
      });
      var kept = Array.from(drawn.keys()).sort(function (a, b) { return a - b; });
      var next = 0;  // the first kept row after the one drawn
      for (var position = view.first; position < view.last; position++) {
        while (next < kept.length && kept[next] < position) next++;
        if (drawn.has(position)) continue;
        var element = rowElement(rows[shown[position]]);
        element.style.transform = "translateY(" + position * rowHeight + "px)";
        element.setAttribute("aria-rowindex", String(position + 2));
        body.insertBefore(element, next < kept.length ? drawn.get(kept[next]) : null);
        element.drawnAt = performance.now();
        drawn.set(position, element);
      }
      if (!pictureTimer) pictureTimer = setTimeout(showPictures, pictureWait);
    }

    // Loads the pictures of the rows that have been in view for pictureWait; a picture of a
    // thousand atoms takes the page's thread tens of milliseconds, which rows that only pass by
    // in a scroll should not cost.
    function showPictures() {
      pictureTimer = 0;
      var now = performance.now(), waiting = false;
      drawn.forEach(function (element) {
        var image = element.querySelector("img[data-src]");
        if (!image) return;
        if (now - element.drawnAt >= pictureWait) {
          image.src = image.getAttribute("data-src");
          image.removeAttribute("data-src");
        } else {
          waiting = true;
        }
      });
      if (waiting) pictureTimer = setTimeout(showPictures, pictureWait);
    }

    function schedule() {
      if (!pending) {
        pending = true;
        requestAnimationFrame(draw);
      }
    }

    // The rows shown have changed (filter, sort, size of the screen): draws them afresh.
    function redraw() {
      clear();
      body.style.height = shown.length * rowHeight + "px";
      table.setAttribute("aria-rowcount", String(shown.length + 1));
      count.textContent = shown.length + " of " + total;
      draw();
    }

    function applyFilter() {
      if (words.length > 0 && !searched) {
        searched = rows.map(searchText);
      }
      shown = words.length === 0 ? order : order.filter(function (k) { return matches(searched[k], rows[k].groups, words); });
      redraw();
    }

    function filter(text) {
      filterText = text;
      words = filterWords(text);
      applyFilter();
    }

    function sort(c, head) {
      var column = columns[c];
      ascending = sortedBy !== c || !ascending;
      sortedBy = c;
      Array.prototype.forEach.call(heads.children, function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      if (!keys[c]) keys[c] = rows.map(function (row) { return sortKey(column, row); });
      order = sortedOrder(keys[c], ascending);
      applyFilter();
    }

    columns.forEach(function (column, c) {
      var head = document.createElement("div");
      head.className = classOf(column);
      head.setAttribute("role", "columnheader");
      if (column.sort) {
        var button = document.createElement("button");
        button.type = "button";
        button.textContent = column.head;
        button.addEventListener("click", function () { sort(c, head); });
        head.appendChild(button);
      } else {
        head.textContent = column.head;
      }
      heads.appendChild(head);
    });

    // The heads stay just below the filter box, however high it is on this screen.
    function layOut() {
      root.setProperty("--below-filter", filterBar.offsetHeight + "px");
      var height = measure();
      if (height !== rowHeight) {
        rowHeight = height;
        redraw();
      } else {
        schedule();
      }
    }

    function fromAddress() {
      var text = filterOfAddress(location.hash);
      if (text !== filterText) {
        box.value = text;
        filter(text);
      }
    }

    box.addEventListener("input", function () {
      filter(box.value);
      location.replace(addressOfFilter(box.value));
    });
    window.addEventListener("hashchange", fromAddress);
    window.addEventListener("scroll", schedule, { passive: true });
    window.addEventListener("resize", layOut);
    rowHeight = measure();
    root.setProperty("--below-filter", filterBar.offsetHeight + "px");
    fromAddress();
  }

  var catalogue = {
    filterWords: filterWords,
    matches: matches,
    filterOfAddress: filterOfAddress,
    addressOfFilter: addressOfFilter,
    naturalKey: naturalKey,
    elementsOfHill: elementsOfHill,
    hillKey: hillKey,
    numberKey: numberKey,
    compareKeys: compareKeys,
    sortedOrder: sortedOrder,
    rowModel: rowModel,
    searchText: searchText,
    columns: columns,
    sortKey: sortKey,
    gridTracks: gridTracks,
    rowsInView: rowsInView,
    asciiGroup: asciiGroup,
    constantText: constantText,
    constantLines: constantLines,
  };
  if (typeof module === "object" && module && module.exports) module.exports = catalogue;
  else start();
})();
