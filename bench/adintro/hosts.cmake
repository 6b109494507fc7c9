# Benchmarks of the window and pixel terminal hosts, included from bench/adintro:
#   host_frame_bench   per-frame cost of the window picture and the pixel terminal encoding,
#                      bytes per present (Google Benchmark)
#   host_pacing        passes per second and wake error of the retrace clock (60 s default)
#   terminal_pacing    passes per second of the real pixel terminal host on a pseudo-terminal
#                      read at a fixed rate (150 KB/s default), and the frames that reached it
#   host_window_cpu.sh CPU use of the intro in a window under Xvfb (10 s, 640x480 default),
#                      beside bare_window_loop, the floor of an SDL window that draws nothing
find_package(benchmark REQUIRED)
# Each host's part is built when that host's switch is on, and host_frame_bench is told which
# by its own definitions; the retrace clock is the kit's.
add_executable(host_pacing ${CMAKE_CURRENT_LIST_DIR}/host_pacing.cpp)
target_link_libraries(host_pacing PRIVATE adintro_logic tavik_kit)

if(TAVIK_HOST_WINDOW OR TAVIK_HOST_PIXEL_TERMINAL)
  add_executable(host_frame_bench ${CMAKE_CURRENT_LIST_DIR}/host_frame_bench.cpp)
  target_include_directories(host_frame_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(host_frame_bench PRIVATE adintro_logic tavik_headless benchmark::benchmark)
endif()
if(TAVIK_HOST_PIXEL_TERMINAL)
  target_link_libraries(host_frame_bench PRIVATE tavik_pixel_terminal)
  target_compile_definitions(host_frame_bench PRIVATE TAVIK_HAVE_PIXEL_TERMINAL=1)
  add_executable(terminal_pacing ${CMAKE_CURRENT_LIST_DIR}/terminal_pacing.cpp)
  target_link_libraries(terminal_pacing PRIVATE adintro_logic tavik_pixel_terminal util)
endif()

if(TAVIK_HOST_WINDOW)
  target_link_libraries(host_frame_bench PRIVATE tavik_window)
  target_compile_definitions(host_frame_bench PRIVATE TAVIK_HAVE_WINDOW=1)
  # The floor for host_window_cpu.sh: an SDL2 window that only takes its events each retrace.
  #   bench/adintro/host_window_cpu.sh $<TARGET_FILE:adintro> 10 --window 1920x1440 \
  #     $<TARGET_FILE:bare_window_loop>
  add_executable(bare_window_loop ${CMAKE_CURRENT_LIST_DIR}/bare_window_loop.cpp)
  target_link_libraries(bare_window_loop PRIVATE tavik_kit SDL2::SDL2)
endif()
