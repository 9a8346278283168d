#pragma once
// The "Localisation" log category of the localisation library. Registered on first use
// (a console placeholder, light blue); every message of the manager, its sets, manifests
// and widgets goes here. Main thread only.

namespace Quendle::Localisation {

class LogID {
public:
    LogID() = delete;

    static int Localisation();
};

} // namespace Quendle::Localisation
