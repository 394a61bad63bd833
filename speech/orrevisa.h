// Screen review: a review cursor walks over the 80 x 25 screen by character, word, segment,
// row and screen, reads any stretch aloud, finds text, jumps to a row and column and copies the
// whole screen to the clipboard. The screen itself is never changed; the console cursor
// follows the review cursor and goes back where it was when the mode ends.
#pragma once

// Runs until Escape. The search text is kept from one call to the next.
void ReviewScreen();
