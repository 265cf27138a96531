// The DOS console's screen as the page shows it beside the canvas: the console's text with
// the cursor, clear and colour sequences the ANSI driver understood (the `ansi` mirror of
// the console), played onto an 80 x 25 grid of cells, the rows scrolled off kept above it.
// The grid is drawn as text nodes in spans of one colour each: never markup from the text.
"use strict";

class AnsiScreen {
  static columns = 80;
  static rows = 25;
  static keptRows = 500;
  // ANSI's colour numbers (red is 1) as the PC's colours (blue is 1), which the page's
  // classes f0..f15 and b0..b7 name.
  static pcColour = [0, 4, 2, 6, 1, 5, 3, 7];

  constructor(element) {
    this.element = element;
    this.reset();
  }

  reset() {
    this.cells = Array.from({ length: AnsiScreen.rows }, () => this.blankRow());
    this.scrolled = [];
    this.row = 0;
    this.column = 0;
    this.saved = [0, 0];
    this.attributes = { foreground: 7, background: 0, bold: false, reverse: false,
                        hidden: false };
    this.pending = "";
    this.element.textContent = "";
  }

  blankRow() {
    return Array.from({ length: AnsiScreen.columns }, () => ({ c: " ", f: 7, b: 0 }));
  }

  // The text as the rows show it, trailing blanks and blank rows at the end left out.
  text() {
    const lines = [...this.scrolled, ...this.cells].map(r => r.map(c => c.c).join("").trimEnd());
    while (lines.length && lines[lines.length - 1] === "") lines.pop();
    return lines;
  }

  write(text) {
    text = this.pending + text;
    this.pending = "";
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      if (c === "\x1b") {
        const sequence = /^\x1b\[([0-9;]*)([A-Za-z])/.exec(text.slice(i, i + 32));
        if (!sequence) {
          if (text.length - i < 32) this.pending = text.slice(i); // the rest comes later
          else continue;
          break;
        }
        this.command(sequence[2], sequence[1].split(";").map(p => p === "" ? null : Number(p)));
        i += sequence[0].length - 1;
      } else if (c === "\r") {
        this.column = 0;
      } else if (c === "\n") {
        this.lineFeed();
      } else if (c === "\b") {
        this.column = Math.max(0, this.column - 1);
      } else {
        this.put(c);
      }
    }
  }

  put(character) {
    if (this.column >= AnsiScreen.columns) {
      this.column = 0;
      this.lineFeed();
    }
    const a = this.attributes;
    let foreground = a.foreground + (a.bold ? 8 : 0), background = a.background;
    if (a.reverse) [foreground, background] = [background, foreground & 7];
    if (a.hidden) foreground = background;
    this.cells[this.row][this.column++] = { c: character, f: foreground, b: background };
  }

  lineFeed() {
    if (this.row < AnsiScreen.rows - 1) {
      ++this.row;
      return;
    }
    this.scrolled.push(this.cells.shift());
    if (this.scrolled.length > AnsiScreen.keptRows) this.scrolled.shift();
    this.cells.push(this.blankRow());
  }

  command(final, parameters) {
    const n = (parameters[0] ?? 1) || 1;
    const clampRow = r => Math.min(Math.max(r, 0), AnsiScreen.rows - 1);
    const clampColumn = c => Math.min(Math.max(c, 0), AnsiScreen.columns - 1);
    switch (final) {
    case "A": this.row = clampRow(this.row - n); break;
    case "B": this.row = clampRow(this.row + n); break;
    case "C": this.column = clampColumn(this.column + n); break;
    case "D": this.column = clampColumn(this.column - n); break;
    case "H": case "f":
      this.row = clampRow((parameters[0] ?? 1) - 1);
      this.column = clampColumn((parameters[1] ?? 1) - 1);
      break;
    case "J":
      this.cells = Array.from({ length: AnsiScreen.rows }, () => this.blankRow());
      this.row = this.column = 0;
      break;
    case "K":
      for (let c = this.column; c < AnsiScreen.columns; ++c)
        this.cells[this.row][c] = { c: " ", f: 7, b: this.attributes.background };
      break;
    case "s": this.saved = [this.row, this.column]; break;
    case "u": [this.row, this.column] = this.saved; break;
    case "m": this.rendition(parameters); break;
    }
  }

  rendition(parameters) {
    const a = this.attributes;
    for (const p of parameters.length ? parameters : [0]) {
      if (p === null || p === 0)
        Object.assign(a, { foreground: 7, background: 0, bold: false, reverse: false,
                           hidden: false });
      else if (p === 1) a.bold = true;
      else if (p === 7) a.reverse = true;
      else if (p === 8) a.hidden = true;
      else if (p >= 30 && p <= 37) a.foreground = AnsiScreen.pcColour[p - 30];
      else if (p >= 40 && p <= 47) a.background = AnsiScreen.pcColour[p - 40];
    }
  }

  // Redraws the rows: a div a row, a span for each run of one colour.
  draw() {
    const rows = [...this.scrolled, ...this.cells];
    let last = rows.length;
    while (last > 0 && rows[last - 1].every(c => c.c === " " && c.b === 0)) --last;
    const fragment = document.createDocumentFragment();
    for (const row of rows.slice(0, last)) {
      const line = document.createElement("div");
      let run = null, colours = "";
      for (const cell of row) {
        const wanted = `f${cell.f} b${cell.b}`;
        if (!run || wanted !== colours) {
          run = document.createElement("span");
          run.className = colours = wanted;
          line.append(run);
        }
        run.append(cell.c);
      }
      fragment.append(line);
    }
    this.element.replaceChildren(fragment);
  }
}
