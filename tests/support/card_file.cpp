/*
 * Adds the cards folder and the ".card" ending to a bare name; a slash anywhere marks a path.
 */
#include "tests/support/card_file.h"

std::string CardFile(const std::string& cardName) {
    if (cardName.find('/') != std::string::npos) {
        return cardName;
    }
    return std::string(KORAVEN_CARDS_DIR) + "/" + cardName + ".card";
}
