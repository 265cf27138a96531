// Text in character cells: the TextCursor, printing through the video BIOS's write-character
// function (which draws whole 8 x 8 cells on the Screen), the end of line with its scroll of
// rows 1..24, the text width, and the fixed-length text values the show keeps.
#include "demo/services/layer.h"
#include "demo/services/screen.h"
#include "demo/services/system.h"
#include "platform/pc.h"

namespace demo {

namespace {

constexpr uint8_t lastTextRow = 25; // outside the window, free as the function-key line is off
constexpr uint8_t tabWidth = 8;
constexpr char space = ' ';

bool InByteRange(int16_t value) {
    return value >= 0 && value <= 255;
}

[[noreturn]] void Fail(const void* failingCall) {
    RunTimeError(error::illegalFunctionCall, failingCall);
}

// One character into the cell at the BIOS cursor, which then moves one column right.
void DrawCharacter(uint8_t code) {
    layer::VideoBios(uint16_t(0x0900 | code), layer::TextColour(), 1);
    ++TextCursor.column;
    layer::PlaceBiosCursor();
}

// A printable character in the character-by-character path: a pending wrap is taken first.
void PutCharacter(uint8_t code) {
    if (TextCursor.column > layer::display.textColumns) {
        layer::EndOfLine();
        layer::PlaceBiosCursor();
    }
    DrawCharacter(code);
}

// CR and LF end the line, TAB moves to the next of the stops 1, 9, 17, ...; the other
// control characters do nothing.
void ControlCharacter(uint8_t code) {
    if (code == '\r' || code == '\n') {
        layer::EndOfLine();
        layer::PlaceBiosCursor();
    } else if (code == '\t') {
        do
            PutCharacter(space);
        while ((TextCursor.column - 1) % tabWidth != 0 &&
               TextCursor.column <= layer::display.textColumns);
    }
}

bool AllPrintable(Text text) {
    for (int16_t i = 0; i < text.length; ++i)
        if (uint8_t(text.bytes[i]) < 32) return false;
    return true;
}

// Colour text mode of the new width, set through the BIOS.
void SwitchTextWidth(uint8_t columns) {
    if (layer::startup.vga) layer::VideoBios(0x1202, 0x30);
    layer::VideoBios(columns == 80 ? 0x0003 : 0x0001);
    layer::display.textColumns = columns;
    TextCursor = {1, 1};
    layer::VideoBios(0x0500); // display page 0
}

} // namespace

TextPosition TextCursor = {1, 1};

namespace layer {

uint8_t TextColour() {
    if (ScreenShown()) return display.foreground;
    uint8_t blink = (display.foreground & 0x10) ? 0x80 : 0x00;
    return uint8_t(blink | (display.background & 0x07) << 4 | (display.foreground & 0x0F));
}

void PlaceBiosCursor() {
    VideoBios(0x0200, 0, 0, uint16_t((TextCursor.row - 1) << 8 | (TextCursor.column - 1)));
}

void TakeBiosCursor() {
    constexpr uint16_t biosDataSegment = 0x0040, activePageOffset = 0x0062;
    uint8_t page = pc::read8(biosDataSegment, activePageOffset);
    pc::Registers cursor = VideoBios(0x0300, uint16_t(page << 8));
    TextCursor = {uint8_t(cursor.dh() + 1), uint8_t(cursor.dl() + 1)};
}

void EndOfLine() {
    TextCursor.column = 1;
    if (TextCursor.row < textWindowRows) {
        ++TextCursor.row;
        return;
    }
    // The fill is colour 0 on the Screen, the text colours' background in text mode.
    uint8_t fill = ScreenShown() ? 0 : uint8_t(TextColour() & 0x7F);
    VideoBios(0x0601, uint16_t(fill << 8), 0,
              uint16_t((textWindowRows - 1) << 8 | (display.textColumns - 1)));
    TextCursor.row = textWindowRows;
}

} // namespace layer

void SetTextCursor(int16_t row, int16_t column) {
    const void* failingCall = DEMO_RETURN_ADDRESS();
    if (!InByteRange(row) || !InByteRange(column)) Fail(failingCall);
    if (row < 1 || row > lastTextRow) Fail(failingCall);
    if (column < 1 || column > layer::display.textColumns) Fail(failingCall);
    TextCursor = {uint8_t(row), uint8_t(column)};
}

// On the Screen any of the 256 colours; in text mode the 16 colours, plus 16 for blinking.
void SetTextColour(int16_t colour) {
    int16_t highest = layer::ScreenShown() ? 255 : 31;
    if (colour < 0 || colour > highest) Fail(DEMO_RETURN_ADDRESS());
    layer::display.foreground = uint8_t(colour);
}

void PrintText(Text text) {
    if (text.length < 0) Fail(DEMO_RETURN_ADDRESS());
    int16_t width = layer::display.textColumns;
    // A text that does not fit on the rest of the line starts on the next, unless the line
    // is still empty.
    if (text.length > width - (TextCursor.column - 1) && TextCursor.column > 1) layer::EndOfLine();
    layer::PlaceBiosCursor();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.bytes);
    if (AllPrintable(text) && TextCursor.column - 1 + text.length <= width) {
        for (int16_t i = 0; i < text.length; ++i)
            DrawCharacter(bytes[i]);
    } else {
        for (int16_t i = 0; i < text.length; ++i) {
            if (bytes[i] >= 32)
                PutCharacter(bytes[i]);
            else
                ControlCharacter(bytes[i]);
        }
    }
    layer::EndOfLine();
}

// Only the text modes' 40 and 80 columns of 25 rows exist; the Screen keeps its 40 x 25.
void SetTextWidth(int16_t columns, int16_t rows) {
    const void* failingCall = DEMO_RETURN_ADDRESS();
    if ((columns != -1 && !InByteRange(columns)) || (rows != -1 && !InByteRange(rows)))
        Fail(failingCall);
    uint8_t newColumns = columns == -1 ? layer::display.textColumns : uint8_t(columns);
    uint8_t newRows = rows == -1 ? layer::display.textRows : uint8_t(rows);
    if (newRows != 25 || (newColumns != 40 && newColumns != 80)) Fail(failingCall);
    if (newColumns == layer::display.textColumns) return;
    if (layer::ScreenShown()) Fail(failingCall);
    SwitchTextWidth(newColumns);
}

void AssignText(char* field, int16_t fieldLength, Text value) {
    int16_t i = 0;
    for (; i < fieldLength && i < value.length; ++i)
        field[i] = value.bytes[i];
    for (; i < fieldLength; ++i)
        field[i] = space;
}

Text CharacterAt(Text text, int16_t position) {
    if (position < 1) Fail(DEMO_RETURN_ADDRESS());
    if (position > text.length) return Text{text.bytes, 0};
    return Text{text.bytes + position - 1, 1};
}

bool TextsEqual(Text a, Text b) {
    if (a.length != b.length) return false;
    for (int16_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

} // namespace demo
