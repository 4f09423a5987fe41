// Drawing the main screen at start-up.
#include "main_screen.h"

#include "file_selection.h"
#include "settings_dialogs.h"
#include "text_windows.h"
#include "timer_speed.h"

void writeCommandLine(TextConsole& console) {
    // The whole screen is set as the window first because drawMainScreen last selects the
    // parameter panel, while (8, 7) is meant as a place on the full screen. The colours are set
    // again for the same reason: the panels use kBoxAttribute.
    console.setWindow(1, 1, TextConsole::kColumns, TextConsole::kRows);
    console.moveTo(8, 7);
    console.setAttribute(kMainScreenAttribute);
    console.writeText("(D)atei, (K)onfig, (P)arameter, (S)enden, (T)est, e(X)it ?");
}

void drawMainScreen(TorvaSession& session) {
    TextConsole& console = session.console;
    console.setWindow(1, 1, TextConsole::kColumns, TextConsole::kRows);
    console.setAttribute(kMainScreenAttribute);
    console.clearWindow();
    console.moveTo(1, 1);
    // Uses the timer clock of the settings, so they must be loaded before the screen is drawn. The
    // figure is signed and can come out negative: a clock of 1400000 Hz with 76 counts or fewer
    // gives -28694.
    session.timerSpeed = measureTimerSpeed(session.hardware, session.hardwareSettings.timerClock);
    console.writeText("%d  ", session.timerSpeed);

    console.moveTo(22, 2);
    console.writeText("O L M A R  -  T r a n s m i t t e r");
    console.moveTo(14, 4);
    console.writeText("Program zum senden von Bildern im KORAM-Fax-Format");
    console.moveTo(16, 5);
    console.writeText("Version 2.2  -  Bildsender für Funkamateure");

    while (console.keyWaiting()) console.readKey();

    // Set before the panels are cleared, so that their blanks take the box colours too.
    console.setAttribute(kBoxAttribute);
    console.setWindow(kFilePanelLeft, kFilePanelTop, kFilePanelRight, kFilePanelBottom);
    console.clearWindow();
    session.windows.drawFrame(kFilePanelLeft, kFilePanelTop, kFilePanelRight, kFilePanelBottom, "Dateiparameter :");
    console.setWindow(kParameterPanelLeft, kParameterPanelTop, kParameterPanelRight, kParameterPanelBottom);
    console.clearWindow();
    session.windows.drawFrame(kParameterPanelLeft, kParameterPanelTop, kParameterPanelRight,
                              kParameterPanelBottom, "Sendeparameter :");
    writeParameterPanel(console, session.transmitParameters);
}
