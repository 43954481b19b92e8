/*
 * Builds the message from the index, which stays readable by itself.
 */
#include "platform/EListError.h"

#include <string>

EListError::EListError(int index)
    : std::out_of_range("Indice de liste hors limites (" + std::to_string(index) + ")"),
      index_(index) {}
