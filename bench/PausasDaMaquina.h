#pragma once
// The moments the machine stopped running this program: a thread that asks to sleep 1 ms and
// wakes much later was not run meanwhile. On a shared virtual machine every processor stops
// at once now and then (two busy loops stop at the same instants), for tens of milliseconds;
// a step timed across such a stop is that much longer without being slower itself. A stop
// this thread does not see is not taken out of anything.
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace benchshop {

class PausasDaMaquina {
public:
    using Relogio = std::chrono::steady_clock;

    PausasDaMaquina()
        : m_vigia([this] {
              while (!m_fim.load(std::memory_order_relaxed)) {
                  const Relogio::time_point antes = Relogio::now();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const Relogio::time_point depois = Relogio::now();
                  if (depois - antes > limiar) {
                      const std::lock_guard<std::mutex> trava(m_trava);
                      m_pausas.push_back({antes + std::chrono::milliseconds(1), depois});
                  }
              }
          })
    {
    }
    ~PausasDaMaquina()
    {
        m_fim = true;
        m_vigia.join();
    }
    PausasDaMaquina(const PausasDaMaquina &) = delete;
    PausasDaMaquina &operator=(const PausasDaMaquina &) = delete;

    // The stops seen within [de, ate]: how many, the longest, and the time the machine stood
    // still within the span (ms).
    struct Resumo {
        int pausas = 0;
        double maior = 0;
        double parado = 0;
    };
    Resumo entre(Relogio::time_point de, Relogio::time_point ate) const
    {
        const std::lock_guard<std::mutex> trava(m_trava);
        Resumo r;
        for (const auto &[inicio, fim] : m_pausas)
            if (fim > de && inicio < ate) {
                ++r.pausas;
                r.maior = std::max(r.maior, std::chrono::duration<double, std::milli>(fim - inicio).count());
                r.parado += std::chrono::duration<double, std::milli>(std::min(fim, ate) - std::max(inicio, de)).count();
            }
        return r;
    }

    // A wake this much later than asked is a stop; shorter delays are the scheduler's own.
    static constexpr int limiarMs = 6;

private:
    static constexpr std::chrono::milliseconds limiar{limiarMs};
    mutable std::mutex m_trava;
    std::vector<std::pair<Relogio::time_point, Relogio::time_point>> m_pausas;
    std::atomic<bool> m_fim{false};
    std::thread m_vigia;  // last: started once the rest is made
};

} // namespace benchshop
