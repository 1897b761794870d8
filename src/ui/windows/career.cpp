/*
 * Clears the old rows under the content object, then instantiates the row template for each career
 * track and hands the row its track to fill itself in.
 */
#include "ui/windows/career.h"

#include "configs/track_data.h"
#include "platform/core/component_registry.h"
#include "platform/core/scene_file.h"
#include "ui/windows/career_track_details.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Career);

void Career::OnShow() {
    if (!content) return;
    // Old rows are recognised by their CareerTrackDetails, so children without one stay.
    for (auto* row : content->GetComponentsInChildren<CareerTrackDetails>(true)) cd::Destroy(row->gameObject());
    for (auto& track : Configs::TrackData::Career()) {
        cd::GameObject* row = cd::Templates::Instantiate(trackDetailsTemplate.name, content.get());
        row->SetName("Track" + std::to_string(track->Id()));
        if (auto* details = row->GetComponent<CareerTrackDetails>()) details->Init(track);
    }
}

}  // namespace UI::Windows
