/*
 * Passes a whole batch of captions to the list box's items.
 */
#include "ui/ListBoxCaptions.h"

void ListBoxCaptions::appendMany(std::vector<std::string>&& captions) {
    items_.AddMany(std::move(captions));
}
