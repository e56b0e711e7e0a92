/*
 * Shows or hides a marker object as the cloud sender's state changes, listening only while
 * enabled.
 */
#include "save/CloudBehindMarker.h"

#include "save/CloudSaveSender.h"

void CloudBehindMarker::OnEnable() {
  changed_ = Subscription(CloudSaveSender::BehindChanged(), [this](bool behind) { Show(behind); });
  // Changes made while this was disabled were not heard, so the current state is read.
  Show(CloudSaveSender::Behind());
}

void CloudBehindMarker::OnDisable() { changed_.Reset(); }

void CloudBehindMarker::Show(bool behind) {
  if (marker) marker->SetActive(behind);
}
