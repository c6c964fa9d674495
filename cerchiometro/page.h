// The HTML page "pi-cifre.htm", which holds the digits of a run above 2000
// (and of a run asked for it on the command line).
#pragma once

namespace cerchiometro {

// How the page is made: in the dialogue under its own name from the start,
// as it always was; on the command line under a temporary name beside it,
// so that "pi-cifre.htm" holds a whole page or the one that was there.
enum class PageName { from_the_start, when_whole };

// Creates the page, replacing one already there, and writes its two heading
// lines. A page that cannot be created ends the run at its open.
void start_page(PageName naming = PageName::from_the_start);

// Writes the digits of `decimale::pi` and the closing line into the page,
// then closes it; a page named when whole takes its name there, or the run
// ends with the diagnostic naming it.
void end_page();

}  // namespace cerchiometro
