// The HTML page "pi-cifre.htm", which holds the digits of a run above 2000
// (and of a run asked for it on the command line).
#pragma once

namespace cerchiometro {

// Creates the page, replacing one already there, and writes its two heading
// lines. A page that cannot be created ends the run at its open.
void start_page();

// Writes the digits of `decimale::pi` and the closing line into the page,
// then closes it.
void end_page();

}  // namespace cerchiometro
