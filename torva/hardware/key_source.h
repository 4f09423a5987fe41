// KeySource: where key codes come from. The terminal backend reads the real
// keyboard; tests use a scripted keyboard whose keys can arrive at a given
// virtual time of the simulated PC.
//
// Codes are those of the PC keyboard: 1..255 for an ordinary key (code page
// 437), and for an extended key first 0, then its scan code on the next read
// (Up 72, PgUp 73, Left 75, Right 77, Down 80, PgDn 81).
//
// The keyboard belongs to the operator's terminal, which also shows the
// screen: the machine asks it to show what was drawn before every wait.
#pragma once

class KeySource {
public:
    virtual ~KeySource() = default;
    // Waits for a key and returns its code; the second half of an extended key comes at once.
    virtual int readKey() = 0;
    // True while a key code is waiting; nothing is consumed.
    virtual bool keyWaiting() = 0;
    // Sounds the bell (code 7 written to the console).
    virtual void bell() {}
    // Brings what was drawn onto the operator's screen. The machine calls it
    // before every wait (millisecond waits, waits for the timer handler),
    // so that the screen shows the stage being sent, as a PC's screen
    // shows every write at once.
    virtual void showScreen() {}
};
