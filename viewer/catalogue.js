// The catalogue page's script: it filters the rows by the words of the box (all of them, in any
// case), keeps the filter in the address ("#q=C2") so that a filtered view can be linked, and
// sorts by the column whose head is clicked (a second click: the other way round). The functions
// before start() see no page; where the script runs as a module (node's test runner loads it so),
// it hands them over instead of starting.
(function () {
  "use strict";

  /// The words of a filter's text: lower case, split at white space.
  function filterWords(text) {
    return text.toLowerCase().split(/\s+/).filter(Boolean);
  }

  /// The text a row is found by: all the text of its cells and its data set's name, lower case.
  function searchText(rowText, dataSet) {
    return (rowText + " " + dataSet).toLowerCase();
  }

  /// Whether a row's search text holds every word of the filter (no words: every row).
  function matches(text, words) {
    return words.every(function (word) { return text.indexOf(word) >= 0; });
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

  /// The sort key of a cell's text, by the kind of its column (its head's data-sort): a number,
  /// or -1 for an empty cell, which sorts first; a text in lower case.
  var sortKeys = {
    number: function (text) { return text === "" ? -1 : Number(text); },
    text: function (text) { return text.toLowerCase(); },
  };
  function sortKey(kind, cellText) {
    return sortKeys[kind](cellText.trim());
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

  function start() {
    var box = document.getElementById("q"), count = document.getElementById("count");
    var body = document.getElementById("rows");
    var rows = Array.prototype.slice.call(body.children), total = rows.length, shown = "";
    rows.forEach(function (row) {
      row.key = searchText(row.textContent, row.getAttribute("data-set"));
    });
    function filter(text) {
      var words = filterWords(text), n = 0;
      rows.forEach(function (row) {
        var hit = matches(row.key, words);
        if (row.hidden === hit) row.hidden = !hit;
        if (hit) n++;
      });
      count.textContent = n + " of " + total;
      shown = text;
    }
    function fromAddress() {
      var text = filterOfAddress(location.hash);
      if (text !== shown) {
        box.value = text;
        filter(text);
      }
    }
    box.addEventListener("input", function () {
      filter(box.value);
      location.replace(addressOfFilter(box.value));
    });
    window.addEventListener("hashchange", fromAddress);
    var heads = document.querySelectorAll("#molecules .h [data-sort]");
    Array.prototype.forEach.call(heads, function (head) {
      head.addEventListener("click", function () {
        var column = Array.prototype.indexOf.call(head.parentNode.children, head);
        var kind = head.getAttribute("data-sort"), up = head.getAttribute("aria-sort") !== "ascending";
        Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
        head.setAttribute("aria-sort", up ? "ascending" : "descending");
        var keys = rows.map(function (row) { return sortKey(kind, row.children[column].textContent); });
        rows = sortedOrder(keys, up).map(function (k) { return rows[k]; });
        var list = document.createDocumentFragment();
        rows.forEach(function (row) { list.appendChild(row); });
        body.appendChild(list);
      });
    });
    count.textContent = total + " of " + total;
    fromAddress();
  }

  var catalogue = {
    filterWords: filterWords,
    searchText: searchText,
    matches: matches,
    filterOfAddress: filterOfAddress,
    addressOfFilter: addressOfFilter,
    sortKey: sortKey,
    compareKeys: compareKeys,
    sortedOrder: sortedOrder,
  };
  if (typeof module === "object" && module && module.exports) module.exports = catalogue;
  else start();
})();
