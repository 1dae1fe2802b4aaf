/*
 * Ends loading and clears the flag before Loaded runs, so Loaded sees Loading() false.
 */
#include "transport/component.h"

void TIdComponent::EndLoading() {
    if (!FLoading) {
        return;
    }
    FLoading = false;
    Loaded();
}
