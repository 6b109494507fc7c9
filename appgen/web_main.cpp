// appgen in a web page: the whole generator on the web host, whose key reads suspend the
// program until the page has a key for it. The form goes to the host's folder in memory;
// the page offers it as a download once the run has ended.
#include "platform/host.h"
#include "platform/web/web_host.h"
#include "program_flow.h"

int main() {
    static pc::Machine machine;
    static pc::WebHost host;
    pc::MachineBinding binding(machine, host);
    appgen::runApplicationGenerator();
}
