import QtQuick

// A repeating timer whose ticks fall on whole multiples of `period` on the wall clock.
// Everything that ticks in a window (the recording clock each second, the banner's dot
// each half second) then changes at the same moment and the window is redrawn once for
// all of them, not once for each.
Timer {
    property int period: 1000

    // The time to the next multiple of the period. A tick that came a few milliseconds
    // early does not get a second one at the boundary itself.
    function realign() {
        const left = period - Date.now() % period;
        interval = left < period / 4 ? left + period : left;
    }

    // The wall-clock time of the beat a tick stands for: one that came a few milliseconds
    // early or late still counts as that beat, so a clock that shows it never shows one
    // second twice or skips one.
    function beat() {
        return Math.round(Date.now() / period) * period;
    }

    repeat: true
    interval: period
    onRunningChanged: if (running)
        realign()
    onTriggered: realign()
}
