// What the programs leave out of standard error. Qt and the browser it hosts report, at every
// start, how they set themselves up (the browser's GL, its switches) and that a session without
// a run-time directory gets one of Qt's making: lines that a user reads as faults. They are
// kept back unless SORVANE_DEBUG=1; warnings and errors always go out.
#pragma once

// Installs the filter; called first thing in main, before Qt says anything.
void KeepChatterBack();
