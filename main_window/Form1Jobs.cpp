// Form1: the three jobs and the process killer.
#include "Form1.h"

// Decompile job (tab "Decompile").
void Form1::Command1_Click() {}

// Compile job (tab "Compile").
void Form1::Command2_Click() {}

// Unpack job (tab "UnPack").
void Form1::Command4_Click() {}

// Process killer: every running copy of the tool named by Text4.
void Form1::Command6_Click() {}
