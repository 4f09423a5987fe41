// The K and P dialogs. Both move a highlight over their fields with Up and
// Down, edit the highlighted field with Enter until its value lies in range,
// and end with Esc and the question whether to save.
#include "settings_dialogs.h"

#include <array>
#include <functional>
#include <span>

#include "key_codes.h"
#include "text_windows.h"

namespace {


constexpr std::array<uint16_t, 5> kSerialPortTable = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr std::array<uint16_t, 3> kPrinterPortTable = {0, 0x378, 0x278};

struct EditableField {
    int row;  // in the dialog's window
    long low, high;
    long value;
};

// How a dialog shows and takes its values.
struct FieldLayout {
    int column;      // of every value
    int inputWidth;  // for readLine
    bool sixteenBit;  // typed values are taken as signed 16-bit words
    std::function<void(TextConsole&, long)> show;
    std::function<void(size_t field)> store;
};

// The field loop of both dialogs, until Esc.
void editFields(TorvaSession& session, std::span<EditableField> fields, const FieldLayout& layout) {
    TextConsole& console = session.console;
    const size_t count = fields.size();
    size_t current = 0;
    const auto showField = [&](size_t field, uint8_t attribute) {
        console.setAttribute(attribute);
        console.moveTo(layout.column, fields[field].row);
        layout.show(console, fields[field].value);
    };
    for (bool leaving = false; !leaving;) {
        showField(current, kHighlightAttribute);
        const size_t keyField = current;
        switch (readExtendedKey(console)) {
            case keyEnter: {
                EditableField& field = fields[current];
                do {
                    console.moveTo(layout.column, field.row);
                    const std::string& text = session.windows.readLine(layout.inputWidth);
                    if (!text.empty()) {
                        const long typed = decimalValue(text);
                        field.value = layout.sixteenBit ? static_cast<int16_t>(typed) : typed;
                    }
                } while (field.value < field.low || field.value > field.high);
                current = (current + 1) % count;
                break;
            }
            case keyEscape:
                leaving = true;
                break;
            case keyUp:
                current = (current + count - 1) % count;
                break;
            case keyDown:
                current = (current + 1) % count;
                break;
            default:
                break;
        }
        showField(keyField, kBoxAttribute);
        layout.store(keyField);
    }
}

void askToSave(TorvaSession& session) {
    WindowStack& windows = session.windows;
    windows.openWindow(15, 13, 65, 15, nullptr);
    session.console.moveTo(3, 2);
    session.console.writeText("Änderungen in TORVA.CFG speichern (J/N) ? ");
    int answer;
    do {
        answer = upperCaseKey(session.console.readKey());
    } while (answer != 'J' && answer != 'N');
    const bool saveFailed =
        answer == 'J' && !saveSettings(session.settingsFile, session.hardwareSettings, session.transmitParameters);
    windows.closeWindow();
    // A save that did not happen is said: the next start would bring the old values back.
    if (saveFailed) windows.showMessage(messageDiskError);
}

// The number of a port base in its table, searched from the highest
// number down; -1 when the base is none of the table's.
template <size_t N>
long portNumber(const std::array<uint16_t, N>& table, uint16_t base) {
    for (size_t number = N; number-- > 0;) {
        if (table[number] == base) return static_cast<long>(number);
    }
    return -1;
}

// A port number left at -1 (a base from the file that the table lacks)
// keeps the base as it is.
template <size_t N>
void storePort(const std::array<uint16_t, N>& table, long number, uint16_t& base) {
    if (number >= 0 && number < static_cast<long>(N)) base = table[static_cast<size_t>(number)];
}

void showLong(TextConsole& console, long value) { console.writeText("%8ld", value); }
void showWord(TextConsole& console, long value) {
    console.writeText("%5u", static_cast<unsigned>(static_cast<uint16_t>(value)));
}

struct PanelLine {
    const char* label;
    uint16_t TransmitParameters::*field;
};
constexpr std::array<PanelLine, 5> kPanelLines = {{
    {"APT Start [20..700 Hz]", &TransmitParameters::aptStart},
    {"APT Stop [20..700 Hz]", &TransmitParameters::aptStop},
    {"Zeilen/Minute [30..480 lpm]", &TransmitParameters::linesPerMinute},
    {"Weißfrequenz [1000..5000 Hz]", &TransmitParameters::whiteFrequency},
    {"Frequenzhub +/- [50..450 Hz]", &TransmitParameters::frequencySwing},
}};
constexpr size_t kDeviationLine = 4;  // shows and edits half of frequencySwing
constexpr int kPanelValueColumn = 40;

// The value a panel line shows.
long panelValue(const TransmitParameters& transmit, size_t line) {
    const uint16_t value = transmit.*kPanelLines[line].field;
    return line == kDeviationLine ? value >> 1 : value;
}

}  // namespace

long decimalValue(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long value = 0;
    // Typed lines are short; the bound only keeps a long text from overflowing.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000000000L; ++at) {
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

void writeParameterPanel(TextConsole& console, const TransmitParameters& transmit) {
    for (size_t line = 0; line < kPanelLines.size(); ++line) {
        const int row = static_cast<int>(line) + 2;
        console.moveTo(3, row);
        console.writeText("%s", kPanelLines[line].label);
        console.moveTo(kPanelValueColumn, row);
        showWord(console, panelValue(transmit, line));
    }
}

void editHardwareSettings(TorvaSession& session) {
    TextConsole& console = session.console;
    HardwareSettings& hardware = session.hardwareSettings;
    session.windows.openWindow(10, 11, 70, 15, "Konfiguration ändern mit <Return>");
    console.moveTo(3, 2);
    console.writeText("Timerfrequenz [1.0M..1.4M]");
    console.moveTo(3, 3);
    console.writeText("RS232-Port für PTT [1..4/keiner=0]");
    console.moveTo(3, 4);
    console.writeText("Printer-Port für Modem [1/2/Lautspr=0]");

    std::array<EditableField, 3> fields = {{
        {2, 1000000, 1400000, hardware.timerClock},
        {3, 0, 4, portNumber(kSerialPortTable, hardware.pttPort)},
        {4, 0, 2, portNumber(kPrinterPortTable, hardware.modemPort)},
    }};
    const FieldLayout layout{46, 8, false, showLong, [&](size_t field) {
                                 switch (field) {
                                     case 0:
                                         hardware.timerClock = static_cast<int32_t>(fields[0].value);
                                         break;
                                     case 1:
                                         storePort(kSerialPortTable, fields[1].value, hardware.pttPort);
                                         break;
                                     default:
                                         storePort(kPrinterPortTable, fields[2].value, hardware.modemPort);
                                         break;
                                 }
                             }};
    for (size_t field = 0; field < fields.size(); ++field) {
        console.moveTo(layout.column, fields[field].row);
        showLong(console, fields[field].value);
    }
    editFields(session, fields, layout);
    session.windows.closeWindow();
    askToSave(session);
}

void editTransmitParameters(TorvaSession& session) {
    TextConsole& console = session.console;
    TransmitParameters& transmit = session.transmitParameters;
    console.setAttribute(kBoxAttribute);
    session.windows.drawFrame(kParameterPanelLeft, kParameterPanelTop, kParameterPanelRight,
                              kParameterPanelBottom, "Parameter ändern mit <Return>");

    constexpr std::array<std::array<long, 2>, 5> kRanges = {{{20, 700}, {20, 700}, {30, 480}, {1000, 5000}, {50, 450}}};
    std::array<EditableField, 5> fields;
    for (size_t line = 0; line < fields.size(); ++line) {
        fields[line] = {static_cast<int>(line) + 2, kRanges[line][0], kRanges[line][1], panelValue(transmit, line)};
    }
    const FieldLayout layout{kPanelValueColumn, 5, true, showWord, [&](size_t line) {
                                 const long value = fields[line].value;
                                 transmit.*kPanelLines[line].field =
                                     static_cast<uint16_t>(line == kDeviationLine ? value << 1 : value);
                             }};
    editFields(session, fields, layout);

    session.windows.drawFrame(kParameterPanelLeft, kParameterPanelTop, kParameterPanelRight,
                              kParameterPanelBottom, "Sendeparameter :");
    askToSave(session);
}
